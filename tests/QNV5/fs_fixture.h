// The file system's lower layers started as the file system's start-up starts them (tuning,
// locks, working buffers, device tables), in a task on the kernel, and stopped afterwards.

#pragma once

#include <functional>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "panic_arming.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace qnv5test {

// In a task: the file system's constants, its semaphores, the working-buffer stack and the
// physical and logical device managers started, as start-up starts them before any device.
inline void StartLowerLayers() {
  qnv5_init_constants();
  ASSERT_EQ(qnv5_sm_init(), 0);
  ess_pstack_init();
  ASSERT_EQ(qnv5_pdm_init(), 0);
  ASSERT_EQ(qnv5_ddm_init(), 0);
}

class FsBaseTest : public nucleus::testing::KernelTest {
 protected:
  void RunWithDevices(std::function<void()> body) {
    RunInTask([body = std::move(body)] {
      arm_panic(true);  // as after start-up
      ASSERT_NO_FATAL_FAILURE(StartLowerLayers());
      body();
      EXPECT_EQ(ess_pstack_usage(), 0u) << "working buffers not given back";
    });
  }
  void TearDown() override {
    qnv5_pdm_reset();
    qnv5_ddm_reset();
    qnv5_sm_reset();
    arm_panic(false);
    KernelTest::TearDown();
  }
};

}  // namespace qnv5test
