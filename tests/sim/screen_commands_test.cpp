// The screen commands of scenario scripts: `snapshot` writes what the phone shows as a PNG that
// other tools read, `snapshot tv` what a TV set on its TV output shows, and `expect-screen`
// holds only for exactly the golden picture.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "sim/png_file.h"
#include "sim/script_parser.h"
#include "sim/script_runner.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

using dm340::rgb;

class ScreenMachine : public testing::FakeMachine {
 public:
  bool screen(dm340::Picture* out) const override {
    *out = picture;
    return true;
  }
  bool tv_screen(dm340::Picture* out) const override {
    *out = tv;
    return true;
  }
  bool modem_screen(dm340::Picture* out) const override {
    *out = modem_frame;
    return true;
  }
  dm340::Picture picture{320, 240};
  dm340::Picture tv;           // no TV picture
  dm340::Picture modem_frame;  // no frame from the screen socket yet
};

ScriptResult run_script(Machine& m, const std::string& text, const std::string& file) {
  Script script;
  std::vector<std::string> errors;
  EXPECT_TRUE(parse_script(text, file, &script, &errors)) << (errors.empty() ? "" : errors[0]);
  return ScriptRunner(m).run(script);
}

std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(ScreenCommands, SnapshotWritesAPngThatImageMagickReads) {
  if (shell("command -v convert").empty()) GTEST_SKIP() << "ImageMagick is not installed";
  testsupport::TempDir dir;
  ScreenMachine m;
  m.picture.at(0, 0) = rgb(255, 0, 0);
  m.picture.at(319, 239) = rgb(12, 34, 56);
  const std::string file = dir / "shot.png";
  EXPECT_EQ(run_script(m, "snapshot \"" + file + "\"\n", "t.txt").status,
            ScriptResult::Status::kPassed);
  EXPECT_EQ(shell("identify -format '%w %h' '" + file + "'"), "320 240");
  const std::string px = shell("convert '" + file + "' -format '%[pixel:p{0,0}] %[pixel:p{319,239}]' info:");
  EXPECT_EQ(px, "srgb(255,0,0) srgb(12,34,56)");
}

// Every file a script names is found from the script's folder, not from where phonesim runs.
TEST(ScreenCommands, SnapshotsLandBesideTheScript) {
  testsupport::TempDir dir;
  ScreenMachine m;
  m.tv = dm340::Picture(720, 576);
  const std::string script = dir / "s.txt";
  EXPECT_EQ(run_script(m, "snapshot shot.png\nsnapshot tv tv.png\n", script).status,
            ScriptResult::Status::kPassed);
  dm340::Picture written;
  std::string error;
  ASSERT_TRUE(read_png(dir / "shot.png", &written, &error)) << error;
  EXPECT_EQ(written, m.picture);
  ASSERT_TRUE(read_png(dir / "tv.png", &written, &error)) << error;
  EXPECT_EQ(written, m.tv);
}

TEST(ScreenCommands, ExpectScreenComparesWithAGoldenBesideTheScript) {
  testsupport::TempDir dir;
  ScreenMachine m;
  m.picture.at(5, 7) = rgb(1, 2, 3);
  std::string error;
  ASSERT_TRUE(write_png(dir / "golden.png", m.picture, &error)) << error;
  const std::string script = dir / "s.txt";

  EXPECT_EQ(run_script(m, "expect-screen golden.png\n", script).status,
            ScriptResult::Status::kPassed);

  m.picture.at(9, 4) = rgb(0, 0, 1);
  m.picture.at(10, 4) = rgb(0, 0, 1);
  ScriptResult r = run_script(m, "expect-screen golden.png\n", script);
  EXPECT_EQ(r.status, ScriptResult::Status::kFailed);
  EXPECT_NE(r.report.find("in 2 pixels, the first at (9, 4)"), std::string::npos) << r.report;

  m.picture = dm340::Picture(240, 320);
  r = run_script(m, "expect-screen golden.png\n", script);
  EXPECT_NE(r.report.find("the screen is 240x320"), std::string::npos) << r.report;

  r = run_script(m, "expect-screen missing.png\n", script);
  EXPECT_EQ(r.status, ScriptResult::Status::kFailed);
  EXPECT_NE(r.report.find("cannot read"), std::string::npos) << r.report;
}

// The TV's picture and the modem side's last frame from the screen socket are each their own
// file, written only while there is one.
TEST(ScreenCommands, SnapshotTvAndModemScreenWriteTheirPictureOnlyWhileThereIsOne) {
  struct Case {
    const char* command;
    dm340::Picture ScreenMachine::*source;
    dm340::Picture picture;
    const char* missing;
  };
  const Case cases[] = {
      {"snapshot tv", &ScreenMachine::tv, dm340::Picture(720, 480, rgb(0, 0, 90)), "the TV gets no picture"},
      {"modem-screen", &ScreenMachine::modem_frame, dm340::Picture(220, 176, rgb(8, 252, 0)),
       "no frame from the screen socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    testsupport::TempDir dir;
    ScreenMachine m;
    const std::string file = dir / "picture.png";
    const std::string line = std::string(c.command) + " \"" + file + "\"\n";
    ScriptResult r = run_script(m, line, "t.txt");
    EXPECT_EQ(r.status, ScriptResult::Status::kFailed);
    EXPECT_NE(r.report.find(c.missing), std::string::npos) << r.report;

    m.*c.source = c.picture;
    EXPECT_EQ(run_script(m, line, "t.txt").status, ScriptResult::Status::kPassed);
    dm340::Picture written;
    std::string error;
    ASSERT_TRUE(read_png(file, &written, &error)) << error;
    EXPECT_EQ(written, c.picture);
  }
}

TEST(ScreenCommands, BoardWithoutAScreenCannotRunThem) {
  testing::FakeMachine m;
  for (const char* line : {"snapshot x.png\n", "snapshot tv x.png\n", "modem-screen x.png\n"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run_script(m, line, "t.txt").status, ScriptResult::Status::kUnavailable);
  }
}

}  // namespace
}  // namespace phonesim
