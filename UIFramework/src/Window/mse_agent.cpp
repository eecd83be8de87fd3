// The window side of the modem-link router.

#include "UIFramework/inc/mse_agent.h"

#include <algorithm>
#include <cstring>

#include "UIFramework/inc/app_ids.h"
#include "UIFramework/inc/app_table_calls.h"
#include "UIFramework/inc/command_proc.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"

namespace {
constexpr UINT32 kSendBuffer = 1024;
constexpr UINT32 kSendHeader = 5;
}  // namespace

MSEAgent::~MSEAgent() { DeActivateSea(); }

void MSEAgent::ActivateSea(INT32 aAppID, MCommandProcA* aCPA) {
  if (mSea == nullptr) mSea = new SEAgent();
  CQueue* queue = aCPA != nullptr ? aCPA->GetAppQueue() : nullptr;
  if (queue == nullptr) {
    DBG_LINE(KGRAFIX, "[Grafix Mainframe] CommandProcA object was not activated yet.");
    return;
  }
  mSea->registerApp(queue->GetHandle());
  auto keep = [this](UNSIGNED main, unsigned char sub) {
    mSea->subscribe(main, sub);
    if (!Holds(main, sub)) mHeld.emplace_back(main, sub);
  };
  keep(APP_DEFINED_EVENT, 0);
  keep(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
  if ((aAppID >= 0 && aAppID <= 5) || aAppID == EMainMenu) {
    aCPA->SetCurrentAppID(aAppID);
    const AppTableCalls& table = WindowFramework_AppTable();
    if (table.setAppMsgQueue != nullptr) table.setAppMsgQueue(static_cast<UINT8>(aAppID), queue);
  }
  mAppQ = queue;
  DBG_LINE(KGRAFIX, "[MSEAgent] Registration App Queue for command receive through IPC: %#x",
           PTR_TO_U32(queue));
}

void MSEAgent::DeActivateSea() {
  if (mSea == nullptr) return;
  if (mAppQ != nullptr) {
    if (Holds(APP_DEFINED_EVENT, 0)) mSea->unSubscribe(APP_DEFINED_EVENT, 0);
    if (Holds(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM)) {
      mSea->unSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
    }
    mSea->unRegisterApp(mAppQ->GetHandle());
    DBG_LINE(KGRAFIX, "[MSEAgent] Unregistration App Queue for IPC: %#x", PTR_TO_U32(mAppQ));
  }
  delete mSea;
  mSea = nullptr;
  mAppQ = nullptr;
  mHeld.clear();
}

bool MSEAgent::Holds(UNSIGNED aMain, unsigned char aSub) const {
  return std::find(mHeld.begin(), mHeld.end(), std::make_pair(aMain, aSub)) != mHeld.end();
}

void MSEAgent::Drop(UNSIGNED aMain, unsigned char aSub) {
  mHeld.erase(std::remove(mHeld.begin(), mHeld.end(), std::make_pair(aMain, aSub)), mHeld.end());
}

void MSEAgent::Subscribe(UNSIGNED aMain, unsigned char aSub) {
  DBG_LINE(KGRAFIX, "[MSEAgent] IPC Subscription => mainCategory: %#x, subCategory: %#x", aMain, aSub);
  if (mSea == nullptr) return;
  mSea->subscribe(aMain, aSub);
  if (!Holds(aMain, aSub)) mHeld.emplace_back(aMain, aSub);
}

void MSEAgent::UnSubscribe(UNSIGNED aMain, unsigned char aSub) {
  DBG_LINE(KGRAFIX, "[MSEAgent] IPC Un-Subscription => mainCategory: %#x, subCategory: %#x", aMain, aSub);
  if (mSea == nullptr || !Holds(aMain, aSub)) return;
  mSea->unSubscribe(aMain, aSub);
  Drop(aMain, aSub);
}

void MSEAgent::Publish(UNSIGNED aMain, unsigned char aSub, const void* aData, UINT aSize) {
  if (mSea == nullptr) return;
  PublishMessage message(aMain, aSub, aSize, static_cast<const UINT8*>(aData));
  mSea->publish(message);
}

INT32 MSEAgent::SendMessage(UNSIGNED aMain, unsigned char aSub, const void* aData, UINT aSize) {
  if (aSize > kSendBuffer - kSendHeader) return -1;
  UINT8 buffer[kSendBuffer] = {};
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<UINT8>(aMain >> (8 * i));
  buffer[4] = aSub;
  if (aData != nullptr) std::memcpy(buffer + kSendHeader, aData, aSize);
  DBG_LINE(KGRAFIX, "[MSEAgent] Send IPC command to CP, mainCategory: %#x, subCategory:%#x, D: %#x", aMain,
           aSub, aData != nullptr ? buffer[kSendHeader] : 0);
  return ::SendMessage(buffer, aSize + kSendHeader);
}
