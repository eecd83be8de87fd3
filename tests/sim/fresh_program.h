// A case that boots the whole firmware inside this test program runs in a fresh start of the
// program. The firmware's globals (well over a thousand: the debug port's "open" flag, its
// tasks' kernel objects, every application's singletons) live as long as the program, and
// the phone starts each power-on from their load values; a board booted before in the same
// program leaves them as its run ended. phonesim gets the same clean start by executing
// itself again at a restart.
//
// The case's body runs in a child that is this program started again for this case alone
// (the death tests' re-executing style, which the test main sets); the child's checks print
// where they fail, and the case fails when any did.

#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace phonesim::testing {

inline void InFreshProgram(const std::function<void()>& body) {
  EXPECT_EXIT(
      {
        // The child's own report is not printed: its failures go to its error output, which
        // the case shows when the child's status says they happened.
        ::testing::TestPartResultArray results;
        {
          ::testing::ScopedFakeTestPartResultReporter reporter(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
          body();
        }
        bool failed = false;
        for (int i = 0; i < results.size(); ++i) {
          const ::testing::TestPartResult& r = results.GetTestPartResult(i);
          if (!r.failed()) continue;
          failed = true;
          std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?",
                       r.line_number(), r.message());
        }
        std::fflush(nullptr);
        std::_Exit(failed ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "")
      << "the case failed in its own start of the program (above)";
}

}  // namespace phonesim::testing
