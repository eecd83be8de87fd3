// The built phonesim program as a shell or CI sees it: exit statuses and where messages go.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/personality.h>
#include <sys/stat.h>

#include "run_phonesim.h"
#include "tests/support/temp_dir.h"

namespace {

using phonesim::testing::ProgramRun;
using phonesim::testing::run_phonesim;
using testsupport::TempDir;

TEST(PhonesimProgram, ExitStatusesAndMessages) {
  TempDir tmp;
  const std::string data = tmp / "phone-data";
  { std::ofstream(tmp / "bad.txt") << "run 10\nwait 5\n"; }
  { std::ofstream(tmp / "quit.txt") << "# nothing to do\nquit\n"; }
  { std::ofstream(tmp / "boot.txt") << "debug-mask 0x04000801\nuntil \"T_INIT done\"\n"; }
  { std::ofstream(tmp / "wait.txt") << "until \"never printed\" 50\n"; }

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* out;  // text expected on stdout ("" to skip)
    const char* err;  // text expected on stderr ("" to skip)
    bool data_created;
  };
  const Case cases[] = {
      {"help", {"--help"}, 0, "--script FILE", "", false},
      {"unknown option", {"--bogus"}, 3, "", "unknown option '--bogus'\ntry 'phonesim --help'\n",
       false},
      {"bad value", {"--speed", "slow", "--data", data}, 3, "", "try 'phonesim --help'", false},
      {"missing value", {"--data", data, "--uart0"}, 3, "", "needs a value", false},
      {"script error stops before anything runs", {"--data", data, "--script", tmp / "bad.txt"},
       3, "", "bad.txt:2: unknown command 'wait'", false},
      {"script that ends at once", {"--data", data, "--script", tmp / "quit.txt"}, 0, "", "",
       true},
      {"script that boots the phone",
       {"--data", data, "--uart1", "none", "--script", tmp / "boot.txt"}, 0,
       "[INIT] T_INIT done\r\n", "", true},
      {"script that waits in vain",
       {"--data", data, "--uart1", "none", "--script", tmp / "wait.txt"}, 1, "",
       "no debug-output line matched \"never printed\" within 50 ms", true},
      {"console the host refuses",
       {"--data", data, "--uart1", "none", "--uart0", "file:" + tmp / "no/such/dir",
        "--script", tmp / "wait.txt"},
       3, "", "uart0: cannot open", true},
      {"pty console prints its path",
       {"--data", data, "--uart1", "pty", "--script", tmp / "quit.txt"}, 0, "",
       "phonesim: uart1 on /dev/pts/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(data);
    const ProgramRun r = run_phonesim(tmp, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::exists(data + "/flash.img"), c.data_created);
  }
}

TEST(PhonesimProgram, NewCardIsSparseAndNeverReplacesAnImage) {
  TempDir tmp;
  const std::string data = tmp / "phone-data";
  { std::ofstream(tmp / "quit.txt") << "quit\n"; }
  const std::vector<std::string> args = {"--data", data, "--new-card", "64M", "--script",
                                         tmp / "quit.txt"};
  ProgramRun r = run_phonesim(tmp, args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(stat((data + "/card.img").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 64 << 20);
  EXPECT_LT(st.st_blocks * 512, 1 << 20) << "a blank card takes no disk space";

  r = run_phonesim(tmp, args);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;

  const std::string named = tmp / "mine.img";
  r = run_phonesim(tmp, {"--data", data, "--card", named, "--new-card", "1M", "--script",
                         tmp / "quit.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(named), 1u << 20);
}

// As over SSH: no display and no sound device. phonesim says so in one line each, puts the
// screen into the data folder, and nothing else reaches the console.
TEST(PhonesimProgram, WithoutDisplayOrSoundTheScreenGoesToPicturesInOneLineEach) {
  TempDir tmp;
  const std::string data = tmp / "phone-data";
  { std::ofstream(tmp / "short.txt") << "run 300\nquit\n"; }
  ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const ProgramRun r = run_phonesim(tmp, {"--data", data, "--uart1", "none", "--display", "sdl",
                                          "--audio", "sdl", "--script", tmp / "short.txt"});
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "phonesim: no display: the screen goes to " + data +
                       "/screen/screen.png\nphonesim: no sound device: sound is off\n");
  EXPECT_TRUE(std::filesystem::exists(data + "/screen/screen.png"));
}

// From a shell, address randomisation is on: phonesim turns it off for the phone program it
// starts, which boots and reports as it does when the suite starts it with randomisation off.
TEST(PhonesimProgram, StartedWithAddressRandomisationOn) {
  TempDir tmp;
  const std::string data = tmp / "phone-data";
  { std::ofstream(tmp / "boot.txt") << "debug-mask 0x04000801\nuntil \"T_INIT done\"\n"; }
  const int current = ::personality(0xFFFFFFFF);
  ASSERT_NE(current, -1);
  ASSERT_NE(::personality(static_cast<unsigned long>(current) & ~ADDR_NO_RANDOMIZE), -1);
  const ProgramRun booted =
      run_phonesim(tmp, {"--data", data, "--uart1", "none", "--script", tmp / "boot.txt"});
  const ProgramRun refused = run_phonesim(tmp, {"--bogus"});
  ::personality(static_cast<unsigned long>(current));
  EXPECT_EQ(booted.exit_code, 0) << booted.err;
  EXPECT_NE(booted.out.find("[INIT] T_INIT done\r\n"), std::string::npos) << booted.out;
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_EQ(refused.err, "phonesim: unknown option '--bogus'\ntry 'phonesim --help'\n");
}

}  // namespace
