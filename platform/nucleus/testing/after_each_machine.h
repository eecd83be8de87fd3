// Objects that other layers keep for one test machine (locks over its semaphores, memory it
// maps) outlive it in the process. A hook added here runs after every machine the kernel test
// harness ends, in the order the hooks were added, so that the next machine starts clean.

#pragma once

#include <functional>

namespace nucleus::testing {

void AfterEachMachine(std::function<void()> hook);

}  // namespace nucleus::testing
