// The default-name editor over the real settings tables and the name counters on /c/: the
// answer and the screen's return complete the edit in either order, a new name restarts the
// numbering while an unchanged one keeps it, a name that cannot name a file is refused (and
// the edit still completes), a long one is cut to the field, and the camcorder's name changes
// the camcorder's table and the running camera's record copy only.

#include <gtest/gtest.h>

#include <string>

#include "Apps/Common/inc/ControlFiles.h"
#include "Apps/Common/inc/default_name.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/SettingRecords.h"
#include "QNV5/API/qnv5.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

std::u16string Name(const UNICHAR* field) { return std::u16string(reinterpret_cast<const char16_t*>(field)); }

class DefaultNameTest : public TablesTest {
 protected:
  // The next picture's name (the counter steps on).
  static std::u16string NextPhoto() {
    CameraSettingDB table;
    UNICHAR base[30] = {};
    table.GetDefaultName(base);
    unsigned short name[260] = {};
    if (Generate_File_Name(name, CAPTURE_PHOTO, reinterpret_cast<unsigned short*>(base), 0) < 0) return u"";
    return Name(reinterpret_cast<const UNICHAR*>(name));
  }
  static std::u16string Stored(bool camcorder) {
    UNICHAR name[30] = {};
    if (camcorder) {
      CamcorderSettingDB().GetDefaultName(name);
    } else {
      CameraSettingDB().GetDefaultName(name);
    }
    return Name(name);
  }
  static void Answer(CDefaultname& editor, const std::u16string& typed) {
    editor.receiveIPC(reinterpret_cast<const UNICHAR*>(typed.c_str()));
  }
  CameraSettingDB camera;
  CamcorderSettingDB camcorder;
};

TEST_F(DefaultNameTest, TheEditCompletesOnTheAnswerAndTheScreenInEitherOrder) {
  RunTables([&] {
    for (bool answerFirst : {true, false}) {
      SCOPED_TRACE(answerFirst ? "answer first" : "screen first");
      const std::u16string typed = answerFirst ? u"Holiday" : u"Trip";
      CDefaultname editor(nullptr, nullptr, &camera, &camcorder, nullptr, nullptr);
      editor.setMode(0);
      editor.request();
      if (answerFirst) {
        Answer(editor, typed);
        EXPECT_EQ(Stored(false), typed) << "stored at the answer";
      } else {
        editor.receiveLOCK();
      }
      EXPECT_FALSE(editor.IsComplete());
      if (answerFirst) {
        editor.receiveLOCK();
      } else {
        Answer(editor, typed);
      }
      EXPECT_TRUE(editor.IsComplete());
      EXPECT_EQ(Stored(false), typed);
    }
  });
}

TEST_F(DefaultNameTest, ANewNameRestartsTheNumberingAndTheSameNameKeepsIt) {
  RunTables([&] {
    EXPECT_EQ(NextPhoto(), u"Photo_0001.jpg");
    EXPECT_EQ(NextPhoto(), u"Photo_0002.jpg");
    {
      CDefaultname editor(nullptr, nullptr, &camera, &camcorder, nullptr, nullptr);
      editor.request();
      Answer(editor, u"Photo");
      editor.receiveLOCK();
      EXPECT_TRUE(editor.IsComplete());
    }
    EXPECT_EQ(NextPhoto(), u"Photo_0003.jpg") << "unchanged: the counter runs on";
    {
      CDefaultname editor(nullptr, nullptr, &camera, &camcorder, nullptr, nullptr);
      editor.request();
      Answer(editor, u"Holiday");
      editor.receiveLOCK();
    }
    EXPECT_EQ(NextPhoto(), u"Holiday_0001.jpg");
  });
}

TEST_F(DefaultNameTest, ANameThatCannotNameAFileIsRefusedAndALongOneIsCut) {
  struct Case {
    const char16_t* typed;
    const char16_t* stored;  // what the table holds afterwards
  } const kCases[] = {
      {u"../x", u"Photo"},
      {u"..", u"Photo"},
      {u"a/b", u"Photo"},
      {u"a\\b", u"Photo"},
      {u"x:y", u"Photo"},
      {u"why?", u"Photo"},
      {u"tab\there", u"Photo"},
      {u"dot.", u"Photo"},
      {u"", u"Photo"},
      {u"O'Brien", u"O'Brien"},  // a quote is a file name's character, and stays one in the table
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabc"},
  };
  RunTables([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
      ASSERT_EQ(camera.SetDefaultName(reinterpret_cast<const UNICHAR*>(u"Photo")), 0);
      CDefaultname editor(nullptr, nullptr, &camera, &camcorder, nullptr, nullptr);
      editor.request();
      editor.receiveLOCK();
      Answer(editor, c.typed);
      EXPECT_TRUE(editor.IsComplete()) << "the edit completes either way";
      EXPECT_EQ(Stored(false), c.stored);
    }
    EXPECT_EQ(CheckedDefaultName(std::u16string(40, u'x')).size(), 29u);
  });
}

TEST_F(DefaultNameTest, TheCamcorderNameChangesOnlyTheCamcordersTableAndRunningCopy) {
  RunTables([&] {
    const std::u16string photo = Stored(false);
    CCamSettings cameraLive;
    CRecordSettings recordLive;
    CDefaultname editor(nullptr, nullptr, &camera, &camcorder, &cameraLive, &recordLive);
    editor.setMode(1);
    editor.request();
    EXPECT_EQ(Name(editor.CurrentName()), u"Video");
    Answer(editor, u"Party");
    editor.receiveLOCK();
    EXPECT_EQ(Stored(true), u"Party");
    EXPECT_EQ(Name(recordLive.DefaultName), u"Party");
    EXPECT_EQ(Stored(false), photo);
    EXPECT_EQ(Name(cameraLive.DefaultName), u"");
  });
}

}  // namespace
