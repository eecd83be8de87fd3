// The music and movie engines' file information as the library reads it, from clips ffmpeg
// and ImageMagick made, copied onto a card by mtools and read through the phone's file system:
// format, playing time (against ffprobe), tag texts, the ID3 version 1 genre byte, the attached
// picture (against exiftool) and its size limit, and the containers, picture sizes and titles
// of video clips. The music engine reads the tags of MP3 and Ogg files, the iTunes items and
// cover of M4A files and the content descriptions of WMA files, which the movie engine
// describes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "api_fixture.h"
#include "tests/support/temp_dir.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"

namespace {

using qnv5test::run;

std::u16string Text(const TAG_ELEMENT& e) {
  UNICHAR out[64] = {};
  MEI_GetTextFromID3Tag(out, e, 64);
  return reinterpret_cast<const char16_t*>(out);
}

class MediaInfoTest : public qnv5test::ApiTest {
 protected:
  // One ffmpeg run into the scratch folder, a second long; returns the host path.
  std::string Make(const std::string& name, const std::string& args) {
    const std::string p = tmp_ / name;
    run("ffmpeg -nostdin -loglevel error -y " + args + " -t 1 '" + p + "'");
    return p;
  }
  // ffprobe's playing time of a host file in ms.
  static UINT32 ProbeMs(const std::string& path) {
    const std::string out = run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'");
    return static_cast<UINT32>(std::atof(out.c_str()) * 1000 + 0.5);
  }
  // The longest of a host file's streams as its container declares them, ms (the playing time
  // the movie engine reads from the headers).
  static UINT32 StreamsMs(const std::string& path) {
    std::istringstream lines(run("ffprobe -v error -show_entries stream=duration -of csv=p=0 '" + path + "'"));
    double longest = 0;
    for (std::string line; std::getline(lines, line);) longest = std::max(longest, std::atof(line.c_str()));
    return static_cast<UINT32>(longest * 1000 + 0.5);
  }
  static std::string Bytes(const std::string& path) { return testsupport::ReadFile(path); }
};

TEST_F(MediaInfoTest, MusicHeadersTagsAndPictures) {
  const std::string cover = tmp_ / "cover.jpg", big = tmp_ / "big.png";
  run("convert -size 300x300 gradient:red-blue '" + cover + "'");
  run("convert -size 1000x1000 xc: +noise Random '" + big + "'");  // over 2 MB, incompressible
  const std::string silence = "-f lavfi -i anullsrc=r=44100:cl=stereo ";
  const std::string tags = "-metadata title=Song -metadata artist=Band -metadata album=Record ";
  struct Case {
    const char* name;
    std::string args;
    MFFORMAT format;
    const char* tagid;      // null: no tag header
    const char16_t* title;  // null: no texts
    const char16_t* genre;  // as the library stores it
    const char* mime;       // of the attached picture, or null
  } const kCases[] = {
      {"v2.mp3", silence + "-i '" + cover + "' -map 0 -map 1 -c:a libmp3lame -c:v copy -id3v2_version 3 " + tags +
                     "-metadata 'genre=(17)'",
       MF_MPEG1_LAYER3, "ID3V2", u"Song", u"Rock", "image/jpeg"},
      // Detection names every Layer III stream MPEG-1.
      {"v1.mp3", "-f lavfi -i anullsrc=r=22050:cl=mono -c:a libmp3lame -id3v2_version 0", MF_MPEG1_LAYER3, "ID3V1",
       u"Song", u"Rock", nullptr},
      {"c.m4a", silence + "-i '" + cover + "' -map 0 -map 1 -c:a aac -c:v copy -disposition:v attached_pic " + tags +
                    "-metadata genre=Jazz",
       MF_M4A, nullptr, u"Song", u"Jazz", "image/jpeg"},
      {"c.ogg", silence + "-c:a libvorbis " + tags + "-metadata genre=Blues", MF_OGG, nullptr, u"Song", u"Blues", nullptr},
      {"c.wma", silence + "-c:a wmav2 " + tags, MF_WMA, nullptr, u"Song", u"", nullptr},
      // An ADTS file's play time comes from its frames' average rate: a tone, as silence's tiny
      // frames say little about a rate.
      {"c.aac", "-f lavfi -i sine=f=440:r=44100 -ac 2 -c:a aac -f adts", MF_AAC_ADTS, nullptr, nullptr, u"", nullptr},
      // A picture frame over 128 KiB is left out of the description.
      {"big.mp3", silence + "-i '" + big + "' -map 0 -map 1 -c:a libmp3lame -c:v copy " + tags, MF_MPEG1_LAYER3, "ID3V2",
       u"Song", u"", nullptr},
  };
  std::vector<std::string> script;
  std::vector<UINT32> probed;
  std::string exifPicture;  // of v2.mp3, as exiftool takes it out
  for (const Case& c : kCases) {
    std::string host = Make(c.name, c.args);
    probed.push_back(ProbeMs(host));
    if (std::string(c.name) == "v2.mp3") exifPicture = run("exiftool -b -Picture '" + host + "'");
    if (std::string(c.tagid == nullptr ? "" : c.tagid) == "ID3V1") {
      // The 128-byte version 1 tag at the end: texts of 30 bytes, year, comment, genre 17.
      auto field = [](const std::string& t, size_t n) { return t + std::string(n - t.size(), '\0'); };
      host = HostFile("tagged_" + std::string(c.name), Bytes(host) + "TAG" + field("Song", 30) + field("Band", 30) +
                                                           field("Record", 30) + "2001" + field("", 30) + "\x11");
    }
    script.push_back("mcopy '" + host + "' ::" + c.name);
  }
  script.push_back("mcopy '" + HostFile("notes.txt", "no sound here") + "' ::notes.txt");
  ASSERT_EQ(exifPicture, Bytes(cover));
  MakeCard(32768, "-F 16 -s 2", script);
  Run([&] {
    InitMusicEngine();
    Mount();
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      SCOPED_TRACE(c.name);
      const std::u16string path = u"/b/" + qnv5test::w(c.name);
      MHINFO info = MEI_GetFileInfo(path.c_str(), 0, 1, GENERAL);
      ASSERT_EQ(info.PRes, 1u);
      EXPECT_EQ(info.FileFormat, c.format);
      // An ADTS rate estimate is rounded to a known bit rate: a few per cent.
      EXPECT_NEAR(info.TotalPlayTime, probed[i], c.format == MF_AAC_ADTS ? probed[i] / 20.0 : 60.0);
      EXPECT_GT(info.Bitrate, 0u);
      const ID3_TAG& t = info.ID3Info;
      if (c.tagid != nullptr) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.TAGID.Info), t.TAGID.Size), c.tagid);
      } else {
        EXPECT_EQ(t.TAGID.Size, 0u);
      }
      if (c.title != nullptr) {
        EXPECT_EQ(Text(t.Title), c.title);
        EXPECT_EQ(Text(t.Artist), u"Band");
        EXPECT_EQ(Text(t.Album), u"Record");
      } else {
        EXPECT_EQ(t.Title.Info, nullptr);
      }
      UNICHAR genre[30];
      CDataManager::GenreOf(info, genre);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(genre)), c.genre);
      if (c.mime == nullptr) {
        EXPECT_EQ(t.Apic.Size, 0u);
      } else {
        EXPECT_STREQ(reinterpret_cast<const char*>(t.Apic.Info), c.mime);
      }
      // The picture, read from its frame's offset, is the one exiftool finds; a file without
      // one leaves the buffer alone.
      std::memset(MPEAttachedPictureBuffer, 0xA5, 16);
      const UINT32 n = MEI_ReadAPICData(path.c_str(), 0, 1, GENERAL, t.Apic.Size);
      if (c.mime != nullptr) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(MPEAttachedPictureBuffer), n), exifPicture);
      } else {
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(MPEAttachedPictureBuffer[0], 0xA5);
      }
      MEI_ReleaseID3Buffer(&info.ID3Info);
      EXPECT_EQ(info.ID3Info.Title.Info, nullptr);
    }
    for (const char16_t* p : {u"/b/notes.txt", u"/b/missing.mp3"}) {
      MHINFO info = MEI_GetFileInfo(p, 0, 1, GENERAL);
      EXPECT_EQ(info.PRes, 0u);
      EXPECT_EQ(info.ID3Info.Title.Info, nullptr);
      EXPECT_EQ(MEI_ReadAPICData(p, 0, 1, GENERAL, 100), 0u);
    }
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
  });
}

TEST_F(MediaInfoTest, VideoContainersSizesAndTitles) {
  const std::string clip = "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i anullsrc=r=8000:cl=mono ";
  struct Case {
    const char* name;
    std::string args;
    e_VEI_ErrCode rc;
    VEI_FILE_FORMAT format;
    const char16_t* title;  // null: none
  } const kCases[] = {
      // Only ASF files give the engine a title.
      {"a.mp4", clip + "-c:v mpeg4 -c:a aac -metadata title=Holiday", VEI_ERR_OK, VEI_MP4_FILE, nullptr},
      {"a.3gp", clip + "-c:v h263 -s 128x96 -c:a aac", VEI_ERR_OK, VEI_MP4_FILE, nullptr},
      // ffmpeg makes no WMV3, the ASF pictures the engine decodes: the header of its MPEG-4 v2
      // clip is marked WMV3 below, as the information reads only headers.
      {"a.wmv", clip + "-c:v msmpeg4v2 -c:a wmav2 -metadata title=Wm", VEI_ERR_OK, VEI_ASF_FILE, u"Wm"},
      // ASF pictures other than WMV3 are not decoded: such a clip is refused.
      {"b.wmv", clip + "-c:v msmpeg4v2 -c:a wmav2 -metadata title=Wm", VEI_ERR_PARSING_FAIL, VEI_UNRECOGNIZED_FILE, nullptr},
      {"a.avi", clip + "-c:v mpeg4 -vtag XVID -c:a libmp3lame", VEI_ERR_OK, VEI_AVI_FILE, nullptr},
      {"a.ogg", "-f lavfi -i anullsrc=r=8000:cl=mono -c:a libvorbis", VEI_ERR_UNKNOWNFORMAT, VEI_UNRECOGNIZED_FILE, nullptr},
  };
  std::vector<std::string> script;
  std::vector<UINT32> probed;
  for (const Case& c : kCases) {
    std::string host = Make(c.name, c.args);
    probed.push_back(StreamsMs(host));
    if (std::string(c.name) == "a.wmv") {
      std::string bytes = Bytes(host);
      bytes.replace(bytes.find("MP42"), 4, "WMV3");
      host = HostFile("a3.wmv", bytes);
    }
    script.push_back("mcopy '" + host + "' ::" + c.name);
  }
  script.push_back("mcopy '" + HostFile("junk.mp4", std::string(3000, 'j')) + "' ::junk.mp4");
  // An MP4 whose movie box (written last) was cut off: the container is known, its header not.
  script.push_back("mcopy '" + HostFile("cut.mp4", Bytes(tmp_ / "a.mp4").substr(0, 3000)) + "' ::cut.mp4");
  MakeCard(16384, "-F 16 -s 2", script);
  Run([&] {
    Mount();
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      SCOPED_TRACE(c.name);
      VEI_File_INFO info;
      ASSERT_EQ(VEI_GetFileInfo((u"/b/" + qnv5test::w(c.name)).c_str(), 0, 1, GENERAL, &info), c.rc);
      if (c.rc != VEI_ERR_OK) continue;
      EXPECT_EQ(info.FileFormat, c.format);
      EXPECT_NEAR(info.TimeDuration, probed[i], 60.0);
      const bool small = std::string(c.name) != "a.3gp";
      EXPECT_EQ(info.Width, small ? 64 : 128);
      EXPECT_EQ(info.Height, small ? 48 : 96);
      EXPECT_GT(info.Bitrate, 0u);
      if (c.title == nullptr) {
        EXPECT_EQ(info.MovTitle, nullptr);
      } else {
        ASSERT_NE(info.MovTitle, nullptr);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.MovTitle)), c.title);
      }
    }
    VEI_File_INFO info;
    EXPECT_EQ(VEI_GetFileInfo(u"/b/junk.mp4", 0, 1, GENERAL, &info), VEI_ERR_UNKNOWNFORMAT);
    EXPECT_EQ(VEI_GetFileInfo(u"/b/none.mp4", 0, 1, GENERAL, &info), VEI_ERR_FILE_READERR);
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(VEI_GetFileInfo(u"/b/cut.mp4", 0, 1, GENERAL, &info), VEI_ERR_PARSING_FAIL);
    EXPECT_EQ(info.FileFormat, VEI_UNRECOGNIZED_FILE);
    EXPECT_EQ(info.MovTitle, nullptr);
    for (UINT32 field : {info.Quality, info.TimeDuration, info.Width, info.Height, info.Vid_Type, info.Vid_Duration,
                         info.Aud_Type, info.Aud_Duration, info.Bitrate}) {
      EXPECT_EQ(field, 0u);
    }
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
  });
}

}  // namespace
