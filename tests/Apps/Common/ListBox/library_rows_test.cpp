// The data manager's library rows on the list box itself: a folding row keeps its files in its
// own sub list with their paths, ids and marks, and a selection's row 0 takes its check mark.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/src/DataManagerLists.h"
#include "tests/Apps/Common/ListBox/list_board.h"

namespace list_test {
namespace {

class LibraryRowsTest : public ListBoard {};

TEST_F(LibraryRowsTest, FoldingRowsCarryTheirFilesInTheirSubList) {
  Run([&] {
    namespace lists = datamgr::lists;
    CListBox* list = MakeList(Info(ENormalLibrary, 6, CRect(0, 72, 320, 168)), {});
    std::vector<lists::FileRow> files(2);
    files[0].id = 5;
    files[0].name = u"a.mp3";
    files[0].location = u"/a/Music/";
    files[0].locked = true;
    files[1].id = 6;
    files[1].name = u"b.mp3";
    files[1].location = u"/b/Music/";
    files[1].bt = true;  // its row says visible; the card's setting (off) decides
    const INT gTflashWas = gTflashStatus;
    gTflashStatus = 0;  // no card: its file carries the removed mark
    lists::AddAll(list, EListText | EListCheckBox, true);
    lists::AddFolder(list, u"Mine", EListText, nullptr, files, EListText, lists::Marks{true, true, false});
    gTflashStatus = gTflashWas;

    ASSERT_EQ(list->GetListBoxItemCount(), 2u);
    EXPECT_TRUE(list->IsItemChecked(0));
    const CListBoxItem* folder = list->GetListBoxItem(1);
    EXPECT_EQ(Text(folder->mListBoxItemText), u"Mine");
    EXPECT_EQ(folder->mListBoxItemType, static_cast<UINT32>(EListText | ESubListBox));
    ASSERT_NE(folder->mListBoxSubItem.mSubListBox, nullptr);
    CListBox* sub = folder->mListBoxSubItem.mSubListBox;
    ASSERT_EQ(sub->GetListBoxItemCount(), 2u);
    struct Want {
      const char16_t* text;
      const char16_t* path;
      UINT32 type, id;
    } const kWant[] = {{u"a.mp3", u"/a/Music/a.mp3", EListText | EListLockImage, 5},
                       {u"b.mp3", u"/b/Music/b.mp3", EListText | EListRemovedFile, 6}};
    for (UINT32 i = 0; i < 2; ++i) {
      const CListBoxItem* row = sub->GetListBoxItem(i);
      EXPECT_EQ(Text(row->mListBoxItemText), kWant[i].text);
      EXPECT_EQ(Text(row->mListBoxAdditionalText), kWant[i].path);
      EXPECT_EQ(row->mListBoxItemType, kWant[i].type);
      EXPECT_EQ(row->mListBoxItemID, kWant[i].id);
    }
    delete list;
  });
}

}  // namespace
}  // namespace list_test
