// Host tools run from a test: what a shell command prints on its standard output.

#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// What `cmd` prints on its standard output; a command that fails fails the test.
inline std::string ShellOutput(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

// What `cmd` prints on both of its streams, whatever its exit status: the caller judges the
// text.
inline std::string ShellPrinted(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

}  // namespace testsupport
