// The UART driver against the UART and interrupt-controller models: what it refuses, how its
// rings fill and drain, what it does with bad characters, and who may write.

#include "base/serial_port.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arm926/cpu.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

constexpr UINT32 kIntcEint0 = 0x00030528;

SD_PORT DebugPortDescription(UINT32 buffer_size = 2048) {
  SD_PORT port{};
  port.com_port = SD_UART_0;
  port.baud_rate = 115200;
  port.data_bits = SD_CHAR_LEN8;
  port.stop_bits = SD_STOP_BIT1;
  port.parity = SD_PARITY_NONE;
  port.data_mode = LCR_MODE_NORMAL;
  port.communication_mode = SERIAL_MODE;
  port.sd_buffer_size = buffer_size;
  return port;
}

UNSIGNED SysMemAvailable() { return gSYS_MemoryPool.dm_available; }

class SerialTest : public BoardTest {};

TEST_F(SerialTest, RefusesBadDescriptionsBeforeTouchingAnything) {
  struct Case {
    const char* name;
    void (*change)(SD_PORT&);
    STATUS result;
  };
  const Case cases[] = {
      {"115200 baud", [](SD_PORT&) {}, NU_SUCCESS},
      {"115201 baud", [](SD_PORT& p) { p.baud_rate = 115201; }, NU_INVALID_BAUD},
      {"300 baud", [](SD_PORT& p) { p.baud_rate = 300; }, NU_SUCCESS},
      {"299 baud", [](SD_PORT& p) { p.baud_rate = 299; }, NU_INVALID_BAUD},
      {"odd parity", [](SD_PORT& p) { p.parity = SD_PARITY_ODD; }, NU_SUCCESS},
      {"parity 0x20", [](SD_PORT& p) { p.parity = 0x20; }, NU_INVALID_PARITY},
      {"7 data bits", [](SD_PORT& p) { p.data_bits = SD_CHAR_LEN7; }, NU_SUCCESS},
      {"data bits 2", [](SD_PORT& p) { p.data_bits = 2; }, NU_INVALID_DATA_BITS},
      {"2 stop bits", [](SD_PORT& p) { p.stop_bits = SD_STOP_BIT2; }, NU_SUCCESS},
      {"stop bits 1", [](SD_PORT& p) { p.stop_bits = 1; }, NU_INVALID_STOP_BITS},
      {"tx mode 2", [](SD_PORT& p) { p.tx_mode = 2; }, NU_INVALID_TX_MODE},
      {"com port 3", [](SD_PORT& p) { p.com_port = 3; }, NU_INVALID_COM_PORT},
      {"mouse mode", [](SD_PORT& p) { p.communication_mode = SERIAL_MOUSE; },
       NU_INVALID_MOUSE_MODE},
      // The first failing check decides: the mouse mode is looked at before the baud rate.
      {"mouse mode at 1 baud",
       [](SD_PORT& p) {
         p.communication_mode = SERIAL_MOUSE;
         p.baud_rate = 1;
       },
       NU_INVALID_MOUSE_MODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    RunBoardTask(&SystemMemory_Init, [&] {
      SD_PORT port = DebugPortDescription();
      c.change(port);
      const UNSIGNED available = SysMemAvailable();
      EXPECT_EQ(SDC_Init_Port(&port), c.result);
      if (c.result == NU_SUCCESS) {
        EXPECT_EQ(SDC_Port_Count, 1u);
        EXPECT_EQ(SDC_Close_Port(&port), NU_SUCCESS);
      }
      EXPECT_EQ(SDC_Port_Count, 0u);
      EXPECT_EQ(SysMemAvailable(), available);
    });
  }
}

TEST_F(SerialTest, AThirdPortFindsTheListFull) {
  RunBoardTask(&SystemMemory_Init, [] {
    SD_PORT first = DebugPortDescription();
    SD_PORT second = DebugPortDescription();
    second.com_port = SD_UART_1;
    SD_PORT third = DebugPortDescription();
    EXPECT_EQ(SDC_Init_Port(&first), NU_SUCCESS);
    EXPECT_EQ(SDC_Init_Port(&second), NU_SUCCESS);
    EXPECT_EQ(SDC_Init_Port(&third), NU_UART_LIST_FULL);
    EXPECT_EQ(first.vector, static_cast<UINT32>(SD_UART0_VECTOR));
    EXPECT_EQ(second.base_address, static_cast<UINT32>(SD_UART1_BASE));
  });
}

TEST_F(SerialTest, AFullTransmitRingMakesTheWriterWaitForTheInterrupt) {
  std::vector<std::string> events;
  RunBoardTask(&SystemMemory_Init, [&] {
    SD_PORT port = DebugPortDescription();
    ASSERT_EQ(SDC_Init_Port(&port), NU_SUCCESS);
    // Hold the UART's interrupt back at the controller: nothing drains the ring.
    REG16(kIntcEint0) &= static_cast<UINT16>(~SD_UART0_BIT);
    for (int i = 0; i < 2048; ++i) SDC_Put_Char(static_cast<UINT8>('a' + i % 26), &port);
    EXPECT_EQ(port.tx_buffer_status, static_cast<UINT32>(NU_BUFFER_FULL));

    bool sent = false;
    Spawn("WRITER", 20, [&] {
      SDC_Put_Char('!', &port);
      sent = true;
    });
    NU_Sleep(20);
    EXPECT_FALSE(sent) << "the 2049th character went in while the ring was full";
    REG16(kIntcEint0) |= SD_UART0_BIT;
    NU_Sleep(300);  // 2049 characters at 86.8 us
    EXPECT_TRUE(sent);
    EXPECT_EQ(port.tx_buffer_status, static_cast<UINT32>(NU_BUFFER_EMPTY));
  });
  std::string expected;
  for (int i = 0; i < 2048; ++i) expected.push_back(static_cast<char>('a' + i % 26));
  expected.push_back('!');
  EXPECT_EQ(Uart0Text(), expected);
}

TEST_F(SerialTest, ReceivedCharactersArriveInOrderAndBadOnesAreCounted) {
  struct Case {
    const char* name;
    uint16_t flags;
    bool delivered;
    UINT32 SD_PORT::*counter;
  };
  const Case cases[] = {
      {"good", 0, true, nullptr},
      {"framing error", dm340::Uart::kFramingError, false, &SD_PORT::frame_errors},
      {"parity error", dm340::Uart::kParityError, false, &SD_PORT::parity_errors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    RunBoardTask(&SystemMemory_Init, [&] {
      SD_PORT port = DebugPortDescription();
      ASSERT_EQ(SDC_Init_Port(&port), NU_SUCCESS);
      EXPECT_EQ(SDC_Get_Char(&port), 0) << "an empty ring gives 0";
      EXPECT_EQ(port.rx_buffer_status, static_cast<UINT32>(NU_BUFFER_EMPTY));
      const std::vector<uint8_t> bytes = {'h', 'i', '!'};
      sim::events().post([this, bytes, flags = c.flags] { Chip().uart0.inject(bytes, flags); });
      NU_Sleep(5);  // three characters, then the receive time-out
      std::string got;
      while (SDC_Data_Ready(&port)) got.push_back(SDC_Get_Char(&port));
      EXPECT_EQ(got, c.delivered ? "hi!" : "");
      if (c.counter != nullptr) {
        EXPECT_EQ(port.*c.counter, 3u);
      }
      EXPECT_EQ(port.rx_buffer_status, static_cast<UINT32>(NU_BUFFER_EMPTY));
    });
  }
}

TEST_F(SerialTest, AFullReceiveRingDropsAndCountsTheRest) {
  RunBoardTask(&SystemMemory_Init, [&] {
    SD_PORT port = DebugPortDescription(8);
    ASSERT_EQ(SDC_Init_Port(&port), NU_SUCCESS);
    const std::vector<uint8_t> bytes = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    sim::events().post([this, bytes] { Chip().uart0.inject(bytes); });
    NU_Sleep(5);
    EXPECT_EQ(port.rx_buffer_status, static_cast<UINT32>(NU_BUFFER_FULL));
    EXPECT_EQ(port.busy_errors, 2u);
    std::string got;
    while (SDC_Data_Ready(&port)) got.push_back(SDC_Get_Char(&port));
    EXPECT_EQ(got, "01234567");
  });
}

TEST_F(SerialTest, StringsFromTwoTasksDoNotInterleave) {
  // Each string is longer than the ring, so each writer waits for room halfway through.
  RunBoardTask(&BoardTest::OpenDebugPort, [this] {
    for (const char* name : {"AAA", "BBB"}) {
      Spawn(name, 20, [name] {
        const std::string text(3000, name[0]);
        SDC_Put_String(text.c_str(), &NuSerialPort);
      }, NU_PREEMPT, 1);
    }
    NU_Sleep(700);
  });
  ASSERT_EQ(Uart0Text().size(), 6000u);
  const char first = Uart0Text()[0];
  EXPECT_EQ(Uart0Text(), std::string(3000, first) + std::string(3000, first == 'A' ? 'B' : 'A'));
}

// A string goes out under one switch to supervisor mode, not one per character: the changes
// of privilege while it is written are as many for a long string as for a single character
// (the output lock's kernel calls bring their own), also when the writer waits for room.
std::vector<unsigned> g_privilege_changes;
void RecordPrivilege(const arm926::CpuEvent& e, void*) {
  if (e.kind == arm926::CpuEvent::kPrivilegeChange) g_privilege_changes.push_back(e.what);
}

TEST_F(SerialTest, AStringChangesPrivilegeAsOftenWhateverItsLength) {
  const std::vector<size_t> lengths = {1, 100, 3000};  // the last longer than the ring
  std::vector<size_t> changes;
  std::string expected;
  RunBoardTask(&BoardTest::OpenDebugPort, [&] {
    const int handle = arm926::cpu_subscribe(&RecordPrivilege, nullptr);
    for (size_t n : lengths) {
      const std::string text(n, static_cast<char>('a' + changes.size()));
      g_privilege_changes.clear();
      SDC_Put_String(text.c_str(), &NuSerialPort);
      changes.push_back(g_privilege_changes.size());
      EXPECT_FALSE(arm926::privileged()) << "the writer is back in user mode";
      expected += text;
    }
    arm926::cpu_unsubscribe(handle);
    NU_Sleep(400);
  });
  for (size_t i = 0; i < lengths.size(); ++i) {
    SCOPED_TRACE(lengths[i]);
    EXPECT_EQ(changes[i], changes[0]);
    EXPECT_LE(changes[i], 6u);
  }
  EXPECT_EQ(Uart0Text(), expected);
}

TEST_F(SerialTest, AStringFromOutsideATaskIsReportedAndDropped) {
  RunBoardTask(
      [] {
        BoardTest::OpenDebugPort();
        SDC_Put_String("before the scheduler", &NuSerialPort);
      },
      [] { NU_Sleep(10); });
  EXPECT_EQ(Uart0Text(), "");
  const auto reports = boot_test::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, 104);
}

}  // namespace
