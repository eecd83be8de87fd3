// The IPC node. Every test prints its own failure line and ends; the socket stays as the test
// left it. A received length other than the expected one fails an assertion, as on the phone.
// The mismatch and pass lines are the factory tool's texts, printed as they stand: their '%'
// takes no value.

#include "SerialKeyServer/inc/PNIPC.h"

#include <cstring>

#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/aim.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"

namespace {

const char kSample[] = "0123456789abcdefghijklmnopqrstuvwxyz";  // 37 bytes with its zero
constexpr UINT32 kSampleSize = sizeof kSample;
constexpr UINT32 kArea = 2048;

UNSIGNED Clock() { return NU_Retrieve_Clock(); }

void Expect(bool ok, int line) {
  if (!ok) AssertCStub("SerialKeyServer\\src\\PNIPC", line);
}

void Fill(UINT8* area) {
  for (UINT32 i = 0; i < kArea; ++i) area[i] = static_cast<UINT8>(i);
}

// Whole elapsed ticks, never 0: a transfer faster than one tick counts as one.
UINT32 Ticks(UINT32 elapsed) { return elapsed == 0 ? 1 : elapsed; }

NU_TASK gIdleTask;

VOID TaskIdle(UNSIGNED, VOID*) {
  SHELL_PRINT("Start Idle task\r\n");
  // Always ready: it gives the processor up only to its equals, never waits.
  for (;;) NU_Relinquish();
}

}  // namespace

void CPNIPC::Parser(wstrvector words) {
  if (words.empty()) return;
  static void (CPNIPC::*const kTests[])() = {
      &CPNIPC::OnIPCT1, &CPNIPC::OnIPCT2, &CPNIPC::OnIPCT3,  &CPNIPC::OnIPCT4,
      &CPNIPC::OnIPCT5, &CPNIPC::OnIPCT6, &CPNIPC::OnIPCT7,  &CPNIPC::OnIPCT8,
      &CPNIPC::OnIPCT9, &CPNIPC::OnIPCT10, &CPNIPC::OnIPCT11};
  for (size_t i = 0; i < sizeof kTests / sizeof kTests[0]; ++i) {
    const std::string name = "ipct" + std::to_string(i + 1);
    if (NarrowWord(words[0]) != name) continue;
    // Through a local: GCC's bounds check of `(this->*kTests[i])()` takes `this` for the index.
    void (CPNIPC::*const test)() = kTests[i];
    return (this->*test)();
  }
}

void CPNIPC::OnIPCT1() {
  SHELL_PRINT("[IPCT1]  Connectting...\r\n");
  socket.m_CBWait = AL_CBWaitForEvent;
  socket.m_CBWaitInx = 0;
  socket.m_CBSet = AL_CBSetEvent;
  socket.m_CBSetInx = 1;
  if (socket.Connect(IPC_MEM_BASE, IPC_PIPE_BLK, IPC_PIPE_BLK)) {
    SHELL_PRINT("[IPCT1] Connect OK!\r\n");
  } else {
    SHELL_PRINT("[IPCT1] Connect Error!\r\n");
  }
}

void CPNIPC::OnIPCT2() {
  SHELL_PRINT("[IPCT2]  Sending...\r\n");
  if (socket.Send(kSample, kSampleSize)) {
    SHELL_PRINT("[IPCT2] Send OK!\r\n");
  } else {
    SHELL_PRINT("[IPCT2] Send Error!\r\n");
  }
}

bool CPNIPC::RecvWait(UINT8* buffer, UINT32* size) {
  for (;;) {
    if (socket.Recv(buffer, kArea, size)) return true;
    if (!socket.m_bConnect) return false;
  }
}

void CPNIPC::OnIPCT3() {
  SHELL_PRINT("[IPCT3]  Receiving...\r\n");
  UINT8 area[kArea] = {};
  UINT32 size = 0;
  if (!RecvWait(area, &size)) return;
  SHELL_PRINT("[IPCT3] Recv(%d) T:%d ==> ", static_cast<int>(size), static_cast<int>(Clock()));
  if (!DBG_ON(KSERIAL)) return;
  for (UINT32 i = 0; i < size; ++i) sprint("%.2X ", area[i]);
  sprint("\r\n");
}

void CPNIPC::OnIPCT4() {
  OnIPCT1();
  NU_Sleep(100);
  UINT8 area[kArea] = {};
  for (int pass = 0; pass < 5000; ++pass) {
    SHELL_PRINT("[IPCT4]  Sending...\r\n");
    if (socket.Send(kSample, kSampleSize)) {
      SHELL_PRINT("[IPCT4] Send OK!\r\n");
    } else {
      SHELL_PRINT("[IPCT4] Send Error!\r\n");
    }
    SHELL_PRINT("[IPCT4]  Receiving...\r\n");
    UINT32 size = 0;
    if (!RecvWait(area, &size)) return;
    for (UINT32 i = 0; i < size && i < kSampleSize; ++i) {
      if (area[i] != static_cast<UINT8>(kSample[i])) {
        SHELL_PRINT("%s", "[IPCT4] Recv Error %\r\n ");
        return;
      }
    }
    std::memset(area, 0, sizeof area);
    SHELL_PRINT("[IPCT4]  Receive OK T:%d\r\n", static_cast<int>(Clock()));
    NU_Sleep(100);
  }
}

void CPNIPC::OnIPCT5() {
  OnIPCT1();
  UINT8 area[kArea] = {};
  for (int pass = 0; pass < 50000; ++pass) {
    if (!socket.Send(kSample, kSampleSize)) {
      SHELL_PRINT("[IPCT5] Send Error!\r\n");
      return;
    }
    UINT32 size = 0;
    if (!socket.Recv(area, kArea, &size)) {
      SHELL_PRINT("[IPCT5] Recv Error!\r\n");
      return;
    }
    for (UINT32 i = 0; i < size && i < kSampleSize; ++i) {
      if (area[i] != static_cast<UINT8>(kSample[i])) {
        SHELL_PRINT("%s", "[IPCT5] Recv Error %\r\n ");
        return;
      }
    }
    std::memset(area, 0, sizeof area);
    SHELL_PRINT(".");
    if (pass % 301 == 300) SHELL_PRINT("T:%d\r\n", static_cast<int>(Clock()));
  }
}

void CPNIPC::OnIPCT6() {
  OnIPCT1();
  UINT8 area[kArea] = {};
  for (int pass = 0; pass < 10000; ++pass) {
    for (int i = 0; i < 20; ++i) {
      if (!socket.Send(kSample, kSampleSize)) {
        SHELL_PRINT("[IPCT6] Send Error!\r\n");
        return;
      }
    }
    for (int i = 0; i < 20; ++i) {
      UINT32 size = 0;
      if (!socket.Recv(area, kArea, &size)) {
        SHELL_PRINT("[IPCT6] Recv Error!\r\n");
        return;
      }
    }
    SHELL_PRINT(".");
    if (pass % 301 == 300) SHELL_PRINT("T:%d\r\n", static_cast<int>(Clock()));
  }
}

void CPNIPC::Pattern(const char* name, UINT32 passes, UNSIGNED pause, int line) {
  OnIPCT1();
  if (pause != 0) NU_Sleep(pause);
  UINT8 send[512];
  UINT8 area[kArea] = {};
  for (UINT32 j = 0; j < passes; ++j) {
    std::memset(send, static_cast<int>(j & 0xFF), sizeof send);
    UINT32 size = 0;
    if (!socket.Send(send, sizeof send) || !socket.Recv(area, kArea, &size)) {
      SHELL_PRINT("[%s] Send Error!\r\n", name);
      return;
    }
    Expect(size == sizeof send, line);
    for (UINT32 i = 0; i < sizeof send; ++i) {
      if (area[i] != static_cast<UINT8>(j)) {
        SHELL_PRINT("[%s] Recv Error %%\r\n ", name);
        return;
      }
    }
    std::memset(area, 0, sizeof area);
    if (pause == 0) {
      if (j % 100 == 0) SHELL_PRINT("Cnt:%d\r\n", static_cast<int>(j));
    } else {
      SHELL_PRINT("[%s] Cnt:%d T:%d\r\n", name, static_cast<int>(j), static_cast<int>(Clock()));
      NU_Sleep(pause);
    }
  }
  SHELL_PRINT("[%s] Pass T:%%\r\n ", name);
}

void CPNIPC::OnIPCT7() { Pattern("IPCT7", 100000, 0, __LINE__); }

void CPNIPC::OnIPCT8() {
  static UINT8 stack[10240];
  std::memset(&gIdleTask, 0, sizeof gIdleTask);
  const bool made = NU_Create_Task(&gIdleTask, const_cast<CHAR*>("TaskIlde"), TaskIdle, 0,
                                   nullptr, stack, sizeof stack, 100, 10, NU_PREEMPT,
                                   NU_START) == NU_SUCCESS;
  OnIPCT7();
  if (made) {
    NU_Terminate_Task(&gIdleTask);
    NU_Delete_Task(&gIdleTask);
  }
}

void CPNIPC::OnIPCT9() { Pattern("IPCT9", 5000, 100, __LINE__); }

void CPNIPC::OnIPCT10() { Throughput("IPCT10", true); }

void CPNIPC::OnIPCT11() { Throughput("IPCT11", false); }

void CPNIPC::Throughput(const char* name, bool interleaved) {
  OnIPCT1();
  UINT8 send[kArea];
  UINT8 area[kArea];
  Fill(send);
  // `count` whole areas sent and/or received in turn; false, the failure printed, when the link
  // fails (the interleaved test names every failure a send error).
  auto rounds = [&](int count, bool sending, bool receiving) {
    for (int i = 0; i < count; ++i) {
      UINT32 size = 0;
      if ((sending && !socket.Send(send, kArea)) || (receiving && !socket.Recv(area, kArea, &size))) {
        SHELL_PRINT("[%s] %s Error!\r\n", name, sending ? "Send" : "Recv");
        return false;
      }
      if (receiving) Expect(size == kArea, __LINE__);
    }
    return true;
  };
  for (;;) {
    socket.StartTime();
    if (interleaved) {
      if (!rounds(100, true, true)) return;
      SHELL_PRINT("[%s] Send:2048*100 byte, Recv:2048*100 byte ==> %d KB/S\r\n ", name,
                  static_cast<int>(400000u / Ticks(socket.EndTime())));
      continue;
    }
    if (!rounds(50, true, false)) return;
    SHELL_PRINT("[%s] Send:2048*50 byte ==> %d KB/S\r\n ", name,
                static_cast<int>((102400000u / Ticks(socket.EndTime())) >> 10));
    if (!rounds(50, false, true)) return;
    SHELL_PRINT("[%s] Recv:2048*50 byte ==> %d KB/S\r\n ", name,
                static_cast<int>((102400000u / Ticks(socket.EndTime())) >> 10));
  }
}

void CPNIPC::PrintCmd() {
  static const char* const kHelp[] = {
      "\t[==========IPC Node ==========]\r\n",
      "\tipct1 : Connect test\r\n",
      "\tipct2 : Send sample message \r\n",
      "\tipct3 : Receive \r\n",
      "\tipct4 : Loop back test1 (100ms delay, 100000 cnt)\r\n",
      "\tipct5 : Loop back test2 (no delay, 100000 cnt)\r\n",
      "\tipct6 : Async test (100000 cnt)\r\n",
      "\tipct7 : Data read/write test (100000 cnt)\r\n",
      "\tipct8 : Data read/write test with another task which is always 'ready' status. (100000 "
      "cnt)\r\n",
      "\tipct9 : Data read/write test (100000 cnt, 100ms delay)\r\n",
      "\tipct10 : performance test1\r\n",
      "\tipct11 : performance test2\r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}
