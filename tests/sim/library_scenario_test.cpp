// The media library across a whole phone: a first start makes the flash; mtools then puts a
// tagged MP3 with a picture, an MP4, a JPEG with an IPTC title and a PDF on its /a/ drive. At
// the second start the modem side sends the time, the language and its database's readiness,
// and gets the data manager's acknowledgement {512, 9}. A PC on the cable then takes the phone
// as mass storage and is unplugged (the cable's own line and the modem side's report): "Mass storage mode enabled", "DB updating..." and "DB update
// completed"; the notices are drawn on the lit panel; the rebuild that ran in between leaves
// the four files' rows, which the sqlite3 tool reads from the page files copied off the flash.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/QNV5/image_device.h"
#include "run_phonesim.h"

namespace {

using phonesim::testing::ProgramRun;
using phonesim::testing::run_phonesim;

using qnv5test::run;

// The file system's area starts at flash byte 0x3C00000; its partition table gives the drives.
constexpr uint64_t kAreaSector = 0x3C00000 / 512;

class LibraryScenario : public ::testing::Test {
 protected:
  ProgramRun Phone(const std::string& script) {
    std::ofstream(tmp / "s.script") << script;
    return run_phonesim(tmp, {"--data", data, "--uart1", "none", "--modem", "stdio", "--script", tmp / "s.script"});
  }
  // The byte offset of partition `n` (1 /a/, 2 /c/) for mtools' "@@".
  std::string Offset(int n) {
    const std::string table = tmp / "table.img";
    run("dd status=none if='" + data + "/flash.img' of='" + table + "' bs=512 skip=" + std::to_string(kAreaSector) +
        " count=1 && truncate -s 1G '" + table + "'");
    const std::string start =
        run("sfdisk -d '" + table + "' | grep '^" + table + std::to_string(n) + " ' | sed 's/.*start= *\\([0-9]*\\).*/\\1/'");
    return std::to_string((kAreaSector + std::stoull(start)) * 512);
  }

  testsupport::TempDir tmp;
  const std::string data = tmp / "phone-data";
};

TEST_F(LibraryScenario, TheFilesOfTheInternalDriveReachTheLibraryAfterAMassStorageConnection) {
  ASSERT_EQ(Phone("until \"^\\\\[DB Insert\\\\] Application_Initialize_DBInsert$\" 5000\nrun 2000\n").exit_code, 0);
  const std::string h = tmp.path().string();
  run("cd '" + h + "' && convert -size 32x32 xc:red cover.jpg && "
      "ffmpeg -v error -y -f lavfi -i sine=d=0.3 -i cover.jpg -map 0 -map 1 -c:a libmp3lame -c:v copy "
      "-id3v2_version 3 -metadata title=Harbour -metadata artist=Band -metadata album=Disc "
      "-disposition:v attached_pic song.mp3 && "
      "ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:d=0.2 -c:v mpeg4 clip.mp4 && "
      "convert -size 40x30 xc:blue photo.jpg && exiftool -q -overwrite_original -IPTC:ObjectName=Pier photo.jpg && "
      "printf '%%PDF-1.4\\n%%%%EOF\\n' > doc.pdf");
  const std::string a = "MTOOLS_SKIP_CHECK=1 ", img = " -i '" + data + "/flash.img@@" + Offset(1) + "' ";
  run(a + "mcopy" + img + "'" + h + "/song.mp3' ::/Sounds/Music/song.mp3 && " + a + "mcopy" + img + "'" + h +
      "/clip.mp4' '::/Videos/My video clips/clip.mp4' && " + a + "mcopy" + img + "'" + h +
      "/photo.jpg' '::/Images/My photos/photo.jpg' && " + a + "mcopy" + img + "'" + h +
      "/doc.pdf' '::/Other files/Documents/doc.pdf'");

  const ProgramRun r = Phone(
      "debug-mask 0x04201801\n"
      "until \"^\\\\[modem\\\\] connected$\" 5000\n"
      "until \"^SUB_CMD_DB_INIT_DONE$\" 5000\n"
      "expect-modem 512 9\n"
      "run 3000\n"
      // The factory display test lights the panel, which start-up leaves dark.
      "modem send 0x20000000 1 01\n"
      "until \"^lcd color test msg :0x1$\" 1000\n"
      "pc plug\n"
      "until \"^\\\\[AppMsgTask\\\\] dialog: USB cable connected$\" 3000\n"
      "run 300\n"
      "snapshot plugged.png\n"
      "modem console \"usb mode ums\"\n"
      "until \"^\\\\[AppMsgTask\\\\] dialog: Mass storage mode enabled$\" 5000\n"
      "until \"^\\\\[AppMsgTask\\\\] dialog: Connected to PC\\\\.$\" 3000\n"
      "run 300\n"
      "snapshot pc.png\n"
      "pc unplug\n"
      "until \"^\\\\[AppMsgTask\\\\] dialog: Cable disconnected\\\\. DB updating\\\\.\\\\.\\\\.$\" 3000\n"
      "until \"^\\\\[AppMsgTask\\\\] dialog: DB update completed$\" 30000\n"
      "run 3000\n");
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);

  // The notices on the panel, "USB cable connected" and then "Connected to PC.": ImageMagick
  // finds the dialog's blue frame filling the middle of the screen over the main menu's black,
  // and the two pictures differ (their texts).
  for (const char* shot : {"plugged.png", "pc.png"}) {
    SCOPED_TRACE(shot);
    const std::string mean = run("convert '" + (tmp / shot) + "' -crop 280x80+20+80 -channel B -separate "
                                 "-format '%[fx:mean]' info:");
    EXPECT_GT(std::stod(mean), 0.2);
  }
  EXPECT_NE(run("compare -metric AE '" + (tmp / "plugged.png") + "' '" + (tmp / "pc.png") + "' null: 2>&1 || true"),
            "0");

  // The database's page files, joined in page order, as one file for the sqlite3 tool.
  const std::string pages = tmp / "pages", db = tmp / "joined.db";
  run("mkdir -p '" + pages + "' && MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + data + "/flash.img@@" + Offset(2) +
      "' '::M_FSDB/*' '" + pages + "/' && cat '" + pages + "'/* > '" + db + "'");
  auto q = [&](const std::string& sql) { return run("sqlite3 '" + db + "' \"" + sql + "\""); };
  EXPECT_EQ(q("SELECT Location || FileName, Title, Artist, Album, AlbumImageSize > 0 FROM MusicFiles"),
            "/a/Sounds/Music/song.mp3|Harbour|Band|Disc|1\n");
  EXPECT_EQ(q("SELECT Location || FileName, Title, Format FROM VNIFiles ORDER BY 1"),
            "/a/Images/My photos/photo.jpg|Pier|JPG\n/a/Videos/My video clips/clip.mp4|None|MP4\n");
  EXPECT_EQ(q("SELECT Location || FileName FROM FileViewerFiles"), "/a/Other files/Documents/doc.pdf\n");
  EXPECT_EQ(q("SELECT UMSUpdated FROM GSetting"), "0\n");
}

}  // namespace
