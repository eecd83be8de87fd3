// The touch-pad and side-key script commands: their arguments are checked when the script is
// read, and they reach the board at the simulated time the script has come to.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "sim/script_parser.h"
#include "sim/script_runner.h"

namespace phonesim {
namespace {

using testing::FakeMachine;

TEST(TouchCommands, FingersAndKeysReachTheBoardInScriptTime) {
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(parse_script("touch down left\nrun 100\ntouch up\ntouch sweep nw 6 300\n"
                           "run 400\ntouch down 3\ntouch up\nkey ok press\nrun 50\n"
                           "key ok release\nkey camera press\nrun 600\nkey camera release\n",
                           "t.txt", &script, &errors))
      << errors[0];
  FakeMachine m;
  m.keys = true;
  const ScriptResult r = ScriptRunner(m).run(script);
  EXPECT_EQ(r.exit_code, 0) << r.report;
  EXPECT_EQ(m.touches, (std::vector<std::string>{
                           "0 down 1", "100 up", "100 sweep 0 6 300", "500 down 3", "500 up",
                           "500 ok press", "550 ok release", "550 camera press",
                           "1150 camera release"}));
}

TEST(TouchCommands, BadPadsAndActionsAreRefusedWhenTheScriptIsRead) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case kCases[] = {
      {"touch down 9", "bad pad '9' for PAD"},
      {"touch down middle", "bad pad 'middle' for PAD"},
      {"touch sweep 0 up", "wrong number of arguments (usage: touch sweep FROM TO MS)"},
      {"touch sweep 0 ten 100", "bad pad 'ten' for TO"},
      {"key ok push", "bad action 'push'"},
      {"key volume press", "unknown command 'key'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Script script;
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_script(std::string(c.line) + "\n", "t.txt", &script, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

TEST(TouchCommands, ABoardWithoutTouchKeysCannotRunTheScript) {
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(parse_script("touch down 1\n", "t.txt", &script, &errors));
  FakeMachine m;
  const ScriptResult r = ScriptRunner(m).run(script);
  EXPECT_EQ(r.status, ScriptResult::Status::kUnavailable);
  EXPECT_NE(r.report.find("this board has no touch keys"), std::string::npos) << r.report;
}

}  // namespace
}  // namespace phonesim
