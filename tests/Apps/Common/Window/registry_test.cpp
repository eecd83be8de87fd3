// The node registry and the application table.

#include <gtest/gtest.h>

#include <vector>

#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/command_proc.h"
#include "UIFramework/inc/node_manager.h"

namespace {

std::vector<INT32> Keys(CNodeManager& m) {
  std::vector<INT32> keys;
  for (CNode* n = m.GetFirstNode(); n != nullptr;) {
    keys.push_back(n->mKey);
    if (!m.GetNextNode(n)) break;
  }
  return keys;
}

TEST(NodeManager, KeepsOneNodePerKeyInInsertionOrder) {
  int a = 0, b = 0, c = 0;
  struct Step {
    const char* name;
    char op;  // 'a' add, 'd' delete, 'c' clear
    INT32 key;
    void* instance;
    INT32 result;
    std::vector<INT32> keys;
  };
  const Step kSteps[] = {
      {"deleting from an empty list", 'd', 1, nullptr, 0, {}},
      {"first node", 'a', 1, &a, 0, {1}},
      {"second node", 'a', 2, &b, 0, {1, 2}},
      {"third node", 'a', 3, &c, 0, {1, 2, 3}},
      {"a key again replaces its node at the end", 'a', 1, &c, 0, {2, 3, 1}},
      {"a missing key", 'd', 9, nullptr, -1, {2, 3, 1}},
      {"the middle node", 'd', 3, nullptr, 0, {2, 1}},
      {"the last node", 'd', 1, nullptr, 0, {2}},
      {"a node after the last was deleted goes to the end", 'a', 4, &a, 0, {2, 4}},
      {"everything", 'c', 0, nullptr, 0, {}},
      {"a new list after clearing", 'a', 5, &b, 0, {5}},
  };
  CNodeManager m;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    INT32 result = 0;
    if (s.op == 'a') result = m.AddNode(new CNode(s.key, s.instance));
    if (s.op == 'd') result = m.DeleteNode(s.key);
    if (s.op == 'c') m.DeleteAllNode();
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(Keys(m), s.keys);
    if (s.op == 'a') {
      EXPECT_EQ(m.SearchNode(s.key)->mInstance, s.instance);
    }
  }
  EXPECT_EQ(m.GetFirstNode()->mKey, 5);
}

TEST(NodeManager, TheIterationEndsWithoutTouchingTheCallersPointer) {
  CNodeManager m;
  CNode* n = reinterpret_cast<CNode*>(0x1234);
  EXPECT_EQ(m.GetFirstNode(), nullptr);
  EXPECT_FALSE(m.GetNextNode(n));
  EXPECT_EQ(n, nullptr) << "an ended iteration says so";

  m.AddNode(new CNode(7, nullptr));
  m.AddNode(new CNode(8, nullptr));
  n = m.GetFirstNode();
  ASSERT_TRUE(m.GetNextNode(n));
  EXPECT_EQ(n->mKey, 8);
  CNode* last = n;
  EXPECT_FALSE(m.GetNextNode(n));
  EXPECT_EQ(n, last);
}

TEST(ApplicationTable, EveryEntryReadsBackWhatWasWritten) {
  for (int id = 0; id < EAppMax; ++id) EXPECT_EQ(CAppInterface::GetAppMsgQueue(id), nullptr);
  CQueue menu, music;
  CAppInterface::SetAppMsgQueue(EMainMenu, &menu);
  CAppInterface::SetAppMsgQueue(EAppMusicPlayer, &music);
  EXPECT_EQ(CAppInterface::GetAppMsgQueue(EMainMenu), &menu);
  EXPECT_EQ(CAppInterface::GetAppMsgQueue(EAppMusicPlayer), &music);
  EXPECT_EQ(CAppInterface::GetAppMsgQueue(EAppAlbum), nullptr);

  auto* window = reinterpret_cast<TK_WINDOW>(0x4000);
  CAppInterface::SetAppWindow(EAppSetting, window);
  CAppInterface::SetAppStatus(EAppSetting, EAppPasued);
  CAppInterface::SetCurrentApp(EAppSetting);
  CAppInterface::SetBGMMode(EBgmActive);
  EXPECT_EQ(CAppInterface::GetAppWindow(EAppSetting), window);
  EXPECT_EQ(CAppInterface::GetAppStatus(EAppSetting), EAppPasued);
  EXPECT_EQ(CAppInterface::GetCurrentApp(), EAppSetting);
  EXPECT_EQ(CurrentAppId(), EAppSetting);
  EXPECT_EQ(CAppInterface::GetBGMMode(), EBgmActive);

  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppNone));
  EXPECT_EQ(CurrentAppId(), EAppNone) << "no application reads back as none";

  CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
  CAppInterface::SetAppMsgQueue(EAppMusicPlayer, nullptr);
  CAppInterface::SetAppWindow(EAppSetting, nullptr);
  CAppInterface::SetAppStatus(EAppSetting, EAppNoInit);
  CAppInterface::SetBGMMode(EBgmOff);
}

}  // namespace
