// Runs the built phonesim as a shell in the test's folder would: arguments, stdin from
// /dev/null, stdout and stderr kept in files of that folder and read back, the exit status. The
// consoles' relative paths (a file the modem side or the PC sends, a block the PC reads) are
// the folder's.

#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace phonesim::testing {

struct ProgramRun {
  int exit_code = -1;  // -1: ended by a signal
  int signal = 0;      // the signal that ended it
  std::string out;
  std::string err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// `may_be_killed`: a run that a script's power cut (a kill) ends is no failure here.
inline ProgramRun run_phonesim(const testsupport::TempDir& tmp, const std::vector<std::string>& args,
                               bool may_be_killed = false) {
  std::vector<std::string> argv_s = {PHONESIM_PATH};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string out = tmp / "stdout", err = tmp / "stderr";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, tmp.str().c_str());
  pid_t pid = 0;
  ProgramRun r;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
  if (rc != 0) return r;
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (!may_be_killed) {
    EXPECT_TRUE(WIFEXITED(status));
  }
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

}  // namespace phonesim::testing
