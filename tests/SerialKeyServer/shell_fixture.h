// The serial shell's parts on a board with the debug port open: what the first UART sent is
// what a terminal on the port would show.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SerialKeyServer/inc/SerialKeyServerTask.h"
#include "base/board_fixture.h"
#include "base/system_label.h"
#include "drivers/power/power_manager.h"

namespace shelltest {

class ShellTest : public boot_test::BoardTest {
 protected:
  void TearDown() override {
    gDebugLevel = 0;
    boot_test::BoardTest::TearDown();
  }

  // Runs `body` in a task with the debug port open and the shell awake; then lets the UART
  // send what was printed (`drain` of simulated time).
  void Awake(std::function<void()> body, UNSIGNED drain = 200) {
    RunBoardTask([] {
      OpenDebugPort();
      TheSystemLabel.Init();  // the parser and the nodes label their work
      // The power manager's lock and clock routine belonged to the last machine's kernel.
      delete CPowerManager::_instance;
      CPowerManager::_instance = nullptr;
    }, [body, drain] {
      gDebugLevel = 1;
      body();
      NU_Sleep(drain);
    });
  }
};

inline void Type(CSerialLineInput& input, const std::string& bytes) {
  for (char c : bytes) input.OnByte(static_cast<UINT8>(c));
}

}  // namespace shelltest
