// Media file rows from the engines' information: the genre rules, the text fallbacks and the
// 30-unit fields, the format words, and which table a video goes to.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/text_table.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"

namespace {

TAG_ELEMENT Text(const char* s, UINT8 enc = 0) {
  return {static_cast<UINT32>(std::strlen(s)), enc, 0, reinterpret_cast<const UINT8*>(s)};
}

std::u16string Str(const UNICHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

std::u16string Wide(const char* utf8) {
  UNICHAR out[64];
  UTF8toUCS2(out, 64, utf8);
  return Str(out);
}

TEST(FileRows, GenreRules) {
  static const UINT8 b17[] = {17}, b80[] = {80}, b0[] = {0};
  struct Case {
    const char* tagid;
    TAG_ELEMENT genre;
    std::u16string want;
  } const kCases[] = {
      {"ID3V1", {1, 0, 0, b17}, u"Rock"},
      {"ID3V1", {1, 0, 0, b80}, u""},
      {"ID3V2", Text("(17)"), u"Rock"},
      {"ID3V2", Text("17"), u"Rock"},
      {"ID3V2", Text("Rock"), u"Rock"},
      {"ID3V2", Text("(255)"), u""},
      {"ID3V2", Text("(200)"), u"(200)"},
      {"ID3V2", Text("(13)Pop"), u"Pop"},
      {"ID3V2", Text("(0)"), u"(0)"},
      {"ID3V2", {0, 0, 0, nullptr}, u""},
      {"ID3V2", {1, 0, 0, b0}, u""},
      {"ID3V2", {1, 0, 0, b17}, u"Rock"},  // a lone genre byte in a version 2 tag
      {"ID3V2", Text("\xC3\xA9tude", 3), u"\u00e9tude"},
      {"ID3V2", Text("A genre text far longer than thirty-two bytes of work buffer"),
       u"A genre text far longer than "},
  };
  for (const Case& c : kCases) {
    MHINFO info{};
    info.ID3Info.TAGID = Text(c.tagid);
    info.ID3Info.Genre = c.genre;
    UNICHAR out[30];
    std::memset(out, 0xAA, sizeof out);
    CDataManager::GenreOf(info, out);
    EXPECT_EQ(Str(out), c.want) << c.tagid << " " << c.genre.Size;
  }
}

TEST(FileRows, MusicTextsAreCutToTheFieldWithItsTerminatorAndFallBack) {
  CDataManager dm;
  const std::u16string unknown = Wide(get_text(LPMP_UNKNOWN, TheSetting.GetData(DATA_LANGUAGE)));
  MHINFO info{};
  info.FileFormat = MF_AAC_ADTS;
  info.TotalPlayTime = 1234;
  info.ID3Info.Title = Text("123456789012345678901234567890");  // exactly 30
  info.ID3Info.Album = Text("");
  info.ID3Info.Album.Size = 1;  // an empty album text of nonzero size
  info.ID3Info.Apic.Size = 5000;
  t_stat st{};
  st.st_size = 99;
  st.st_mode = 1;
  Music_t row;
  dm.FillMusicRow(info, st, u"song.m4a", u"/a/Music/", &row);
  EXPECT_EQ(Str(row.Title), u"12345678901234567890123456789");
  EXPECT_EQ(Str(row.Artist), unknown);
  EXPECT_EQ(Str(row.Album), u"");
  EXPECT_EQ(Str(row.Format), u"AAC");
  EXPECT_EQ(row.AlbumImageSize, 5000u);
  EXPECT_EQ(row.ProtectionStatus, 1);
  EXPECT_EQ(row.Duration, 1234u);
  MHINFO none{};
  dm.FillMusicRow(none, st, u"x.OGG", u"/a/", &row);
  EXPECT_EQ(Str(row.Title), unknown);
  EXPECT_EQ(Str(row.Album), unknown);
  EXPECT_EQ(Str(row.Genre), u"");
  EXPECT_EQ(Str(row.Format), u"OGG");
}

TEST(FileRows, VideosGoToTheAlbumOnlyFromTheCamcorderFoldersInAnMp4Container) {
  CDataManager dm;
  struct Case {
    VEI_FILE_FORMAT format;
    const char16_t* name;
    const char16_t* path;
    bool album;
    const char16_t* word;
  } const kCases[] = {
      {VEI_MP4_FILE, u"c.3gp", u"/b/My video clips/", true, u"3GP"},
      {VEI_MP4_FILE, u"c.3gp", u"/b/Videos/", false, u"3GP"},
      {VEI_MP4_FILE, u"c.mov", u"/a/Videos/My video clips/", true, u"MP4"},
      {VEI_AVI_FILE, u"c.avi", u"/b/My video clips/", false, u"AVI"},
      {VEI_ASF_FILE, u"c.wmv", u"/a/Videos/", false, u"WMV"},
      {VEI_ASF_FILE, u"c.bin", u"/a/Videos/", false, u"ASF"},
      {VEI_MP4_FILE, u"c.mp4", u"/b/my video clips/", false, u"MP4"},
      {VEI_UNRECOGNIZED_FILE, u"c.k3g", u"/a/Videos/", false, u"K3G"},
  };
  const char16_t forty[] = u"0123456789012345678901234567890123456789";
  for (const Case& c : kCases) {
    VEI_File_INFO info{c.format, forty, 0, 500};
    Video_t row;
    EXPECT_EQ(dm.FillVideoRow(info, t_stat{}, c.name, c.path, &row), c.album) << Str(reinterpret_cast<const UNICHAR*>(c.path)).size();
    EXPECT_EQ(Str(row.Format), c.word);
    EXPECT_EQ(Str(row.Title).size(), 29u);
  }
  // A clip without a title of its own is listed under its file name, but the camcorder's own
  // clips in the album's folders keep "None".
  VEI_File_INFO untitled{VEI_MP4_FILE, nullptr, 0};
  Video_t row;
  dm.FillVideoRow(untitled, t_stat{}, u"x.mp4", u"/a/", &row);
  EXPECT_EQ(Str(row.Title), u"x.mp4");
  dm.FillVideoRow(untitled, t_stat{}, u"Video_0001.mp4", u"/a/Videos/My video clips/", &row);
  EXPECT_EQ(Str(row.Title), Wide(get_text(LNONE, TheSetting.GetData(DATA_LANGUAGE))));
}

}  // namespace
