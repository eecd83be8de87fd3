// The pipe, the framed socket and the screen socket against the modem side's own code.

#include <memory>

#include "MsgRouter/src/IPCL/screen_socket.h"
#include "link_fixture.h"
#include "platform/nucleus/nucleus.h"

namespace link_test {
namespace {

constexpr uint32_t kLinkBursts = 0x4000;

struct Size {
  uint32_t bytes;
  uint32_t cells;
  uint8_t last_count;
};
// Every 30 bytes a full cell; the last cell carries the rest, 30 when it divides evenly.
constexpr Size kSizes[] = {{0, 1, 0},   {1, 1, 1},   {29, 1, 29}, {30, 1, 30},
                           {31, 2, 1},  {60, 2, 30}, {61, 3, 1},  {2048, 69, 8}};

TEST_F(LinkTest, MessagesOfEveryLengthCrossBothWaysInTheirCells) {
  Run([&] {
    CIPCSocket socket;
    Connect(socket, kLinkBursts);
    for (const Size& s : kSizes) {
      SCOPED_TRACE(s.bytes);
      const std::vector<uint8_t> out = Pattern(s.bytes, 3);
      const uint16_t before = Peer().read_pipe().int_in();
      ASSERT_EQ(socket.Send(out.data(), s.bytes), 1);
      EXPECT_EQ(static_cast<uint16_t>(Peer().read_pipe().int_in() - before), s.cells);
      // The last cell: its marker and count, where the peer finds it.
      const uint32_t last = (Peer().read_pipe().in() + kLinkBursts - 2 - 1) % (kLinkBursts - 2);
      const uint8_t* cell = Window() + 32 * (2 + last);
      EXPECT_EQ(cell[0], modem::kCellLast);
      EXPECT_EQ(cell[1], s.last_count);
      const auto got = Peer().receive();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], out);

      const std::vector<uint8_t> in = Pattern(s.bytes, 11);
      const uint16_t sent_before = Peer().write_pipe().int_in();
      ASSERT_TRUE(Peer().send(in));
      EXPECT_EQ(static_cast<uint16_t>(Peer().write_pipe().int_in() - sent_before), s.cells);
      std::vector<uint8_t> buffer(2048);
      UINT32 size = 12345;
      ASSERT_EQ(socket.Recv(buffer.data(), 2048, &size), 1);
      ASSERT_EQ(size, s.bytes);
      buffer.resize(size);
      EXPECT_EQ(buffer, in);
      EXPECT_TRUE(socket.IsEmpty());
    }
  });
}

// A small ring: writes run past its end and wrap; messages keep their order and bytes.
TEST_F(LinkTest, TheRingWrapsBothWays) {
  Run([&] {
    constexpr uint32_t kBursts = 16;  // 14 data bursts, 13 usable
    CIPCSocket socket;
    Connect(socket, kBursts);
    std::vector<uint8_t> buffer(2048);
    for (int i = 0; i < 40; ++i) {
      SCOPED_TRACE(i);
      const std::vector<uint8_t> out = Pattern(1 + (i * 37) % 150, static_cast<uint8_t>(i));
      ASSERT_EQ(socket.Send(out.data(), static_cast<UINT32>(out.size())), 1);
      const auto got = Peer().receive();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], out);
      ASSERT_TRUE(Peer().send(out));
      UINT32 size = 0;
      ASSERT_EQ(socket.Recv(buffer.data(), 2048, &size), 1);
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), out);
    }
    EXPECT_LE(Peer().read_pipe().in(), kBursts - 2);
  });
}

// The firmware's pipe alone: a fresh ring of n bursts takes n - 3; a write ending at the last
// data burst leaves In = N and the next starts at burst 0.
TEST_F(LinkTest, APipeKeepsOneBurstFreeAndWrapsAtItsEnd) {
  Run([&] {
    constexpr uint32_t n = 10, N = n - 2;
    modem::Pipe peer(Window(), n);
    peer.open();
    CPacketPipe pipe;
    ASSERT_EQ(pipe.Connect(AL::A_WRITE, kWindow, n), 1);
    std::vector<uint8_t> bursts = Pattern(32 * n, 1);
    EXPECT_EQ(pipe.Write(bursts.data(), n - 2), 0) << "a full ring";
    EXPECT_EQ(peer.int_in(), 0);
    ASSERT_EQ(pipe.Write(bursts.data(), n - 3), 1);
    EXPECT_EQ(pipe.Write(bursts.data(), 1), 0) << "only the free burst is left";
    std::vector<uint8_t> got(32 * n);
    ASSERT_TRUE(peer.read(got.data(), n - 3));
    ASSERT_EQ(pipe.Write(bursts.data(), 1), 1);
    EXPECT_EQ(peer.in(), N) << "the write ended at the last data burst";
    ASSERT_EQ(pipe.Write(bursts.data() + 32, 3), 1);
    EXPECT_EQ(peer.in(), 3);
    ASSERT_TRUE(peer.read(got.data(), 4));
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 128),
              std::vector<uint8_t>(bursts.begin(), bursts.begin() + 128));
  });
}

// The running counts wrap at 65,536; emptiness goes by them and stays right.
TEST_F(LinkTest, TheBurstCountsWrapAt65536) {
  Run([&] {
    constexpr uint32_t kBursts = 64;
    CIPCSocket socket;
    Connect(socket, kBursts);
    Peer().read_pipe().set_counts(0, 0, 65530, 65530);
    Peer().write_pipe().set_counts(0, 0, 65533, 65533);
    EXPECT_TRUE(socket.IsEmpty());
    std::vector<uint8_t> buffer(2048);
    for (int i = 0; i < 5; ++i) {
      const std::vector<uint8_t> out = Pattern(100, static_cast<uint8_t>(i));
      ASSERT_EQ(socket.Send(out.data(), 100), 1);
      ASSERT_TRUE(Peer().send(out));
      EXPECT_FALSE(socket.IsEmpty());
      UINT32 size = 0;
      ASSERT_EQ(socket.Recv(buffer.data(), 2048, &size), 1);
      EXPECT_EQ(size, 100u);
      EXPECT_TRUE(socket.IsEmpty());
      EXPECT_EQ(Peer().receive().size(), 1u);
    }
    EXPECT_LT(Peer().read_pipe().int_in(), 100) << "the count wrapped";
    EXPECT_LT(Peer().write_pipe().int_in(), 100);
  });
}

TEST_F(LinkTest, AFullPipeRefusesTheSendAndTheCallerIsTold) {
  Run([&] {
    constexpr uint32_t kBursts = 16;
    CIPCSocket socket;
    Connect(socket, kBursts);
    const std::vector<uint8_t> out = Pattern(200, 1);  // 7 cells
    ASSERT_EQ(socket.Send(out.data(), 200), 1);
    const uint16_t written = Peer().read_pipe().int_in();
    EXPECT_EQ(socket.Send(out.data(), 200), 0) << "7 more cells do not fit in 13";
    EXPECT_EQ(Peer().read_pipe().int_in(), written) << "nothing of the refused message";
    EXPECT_EQ(Peer().receive().size(), 1u);
    EXPECT_EQ(socket.Send(out.data(), 200), 1) << "room again once the peer read";
  });
}

// The connecting side connects only to two pipes whose headers both say 791.
TEST_F(LinkTest, ConnectOnlyToBothHeadersReady) {
  struct Case {
    uint16_t writer, reader;
    bool connects;
  };
  const Case kCases[] = {{791, 791, true},  {791, 0, false},   {0, 791, false},
                         {792, 792, false}, {793, 793, false}, {791, 792, false}};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.writer << "/" << c.reader);
      std::memset(Window(), 0, 64);
      Window()[0] = static_cast<uint8_t>(c.writer);
      Window()[1] = static_cast<uint8_t>(c.writer >> 8);
      Window()[32] = static_cast<uint8_t>(c.reader);
      Window()[33] = static_cast<uint8_t>(c.reader >> 8);
      const std::vector<uint8_t> before(Window(), Window() + 64);
      CPacketPipe pipe;
      EXPECT_EQ(pipe.Connect(AL::A_WRITE, kWindow, 16), c.connects ? 1 : 0);
      modem::Pipe peer(Window(), 16);
      if (c.connects) {
        EXPECT_TRUE(peer.connected());
      } else {
        EXPECT_EQ(std::vector<uint8_t>(Window(), Window() + 64), before);
      }
    }
  });
}

TEST_F(LinkTest, NothingIsSentOrReceivedBeforeTheSocketConnects) {
  Run([&] {
    CIPCSocket socket;
    const uint8_t record[5] = {1, 0, 0, 0, 15};
    EXPECT_EQ(socket.Send(record, 5), 0);
    std::vector<uint8_t> buffer(64);
    UINT32 size = 0;
    EXPECT_EQ(socket.Recv(buffer.data(), 64, &size), 0);
    EXPECT_EQ(std::vector<uint8_t>(Window(), Window() + 64), std::vector<uint8_t>(64, 0));
  });
}

// Cells the modem side gets wrong: the message they belong to is dropped with a line, the next
// cell starts afresh, and the link goes on.
TEST_F(LinkTest, BadCellsLoseTheirMessageAndTheLinkGoesOn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> cells;
  };
  auto cell = [](uint8_t marker, uint8_t count) {
    std::vector<uint8_t> c(32, 0xAB);
    c[0] = marker;
    c[1] = count;
    return c;
  };
  auto join = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<uint8_t> too_long = modem::cells_of(Pattern(2049, 5));
  const Case kCases[] = {
      {"an unknown marker", cell(0x55, 3)},
      {"a last cell counting 31", cell(126, 31)},
      {"a full cell counting 29", cell(127, 29)},
      {"a message of 2049 bytes", too_long},
      {"a message cut by an unknown marker", join({cell(127, 30), cell(0, 0)})},
  };
  Run([&] {
    gDebugMask |= KERROR;
    CIPCSocket socket;
    Connect(socket, kLinkBursts);
    std::vector<uint8_t> buffer(2048);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(Peer().send_cells(c.cells));
      const std::vector<uint8_t> good = Pattern(40, 9);
      ASSERT_TRUE(Peer().send(good));
      UINT32 size = 0;
      ASSERT_EQ(socket.Recv(buffer.data(), 2048, &size), 1);
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), good);
      EXPECT_TRUE(socket.IsEmpty());
    }
    EXPECT_TRUE(HistoryHas("[CIPCSocket] Recv: bad cell"));
    EXPECT_TRUE(HistoryHas("[CIPCSocket] Recv: message longer than the buffer"));
  });
}

// Positions in the window beyond the ring are the other side's fault: nothing is copied.
TEST_F(LinkTest, AHeaderPointingOutsideTheRingIsRefused) {
  Run([&] {
    gDebugMask |= KERROR;
    constexpr uint32_t kBursts = 16;
    CIPCSocket socket;
    Connect(socket, kBursts);
    ASSERT_TRUE(Peer().send(Pattern(10, 1)));
    Peer().write_pipe().set_counts(60000, 0, 1, 0);  // In far beyond the 14 data bursts
    std::vector<uint8_t> buffer(2048);
    UINT32 size = 0;
    EXPECT_EQ(socket.Recv(buffer.data(), 2048, &size), 0);
    EXPECT_TRUE(HistoryHas("[CPacketPipe] Bad header"));
    // The reader's own header, rewritten by the modem side, is checked as well.
    Peer().read_pipe().set_counts(0, 999, 0, 0);
    EXPECT_EQ(socket.Send(buffer.data(), 10), 0);
  });
}

// The self-portrait frames: the pipe holds two; the third waits for the peer to take one.
TEST_F(LinkTest, TheScreenSocketTakesTwoFramesAndRefusesTheThird) {
  Run([&] {
    constexpr uint32_t kFrame = IPC_SELF_CAM_FRAME_BURSTS;
    modem::Pipe peer(Window(), kFrame * 3 + 2);
    peer.open();
    CScreenSocket screen;
    EXPECT_FALSE(screen.IsEmpty()) << "never connected";
    ASSERT_TRUE(screen.Connect(kWindow, kFrame, 3));
    std::vector<uint8_t> frame = Pattern(32 * kFrame, 1);
    EXPECT_TRUE(screen.Send(frame.data()));
    frame[0] = 2;
    EXPECT_TRUE(screen.Send(frame.data()));
    const UINT32 before = NU_Retrieve_Clock();
    EXPECT_FALSE(screen.Send(frame.data()));
    EXPECT_EQ(NU_Retrieve_Clock() - before, 1u) << "after one sleep";
    std::vector<uint8_t> got(32 * kFrame);
    ASSERT_TRUE(peer.read(got.data(), kFrame));
    EXPECT_EQ(got[0], 1);
    EXPECT_TRUE(screen.Send(frame.data()));
    EXPECT_TRUE(screen.Close());
    const uint16_t written = peer.int_in();
    EXPECT_FALSE(screen.Send(frame.data()));
    EXPECT_EQ(peer.int_in(), written);
    EXPECT_EQ(peer.magic(0), modem::kClose);
  });
}

}  // namespace
}  // namespace link_test

#include "MsgRouter/src/aim.h"
#include "base/platform.h"

namespace link_test {
namespace {

UNSIGNED PendingRouterEvents() {
  UNSIGNED events = 0;
  NU_Retrieve_Events(&GetSysInfoPtr(T_MSG_ROUTER)->evGrp, 0xFFFFFFFF, NU_OR, &events,
                     NU_NO_SUSPEND);
  return events;
}

// Interrupts that come before the router runs collapse into one wake-up; the socket raises the
// data event again itself while cells remain, so no message waits for an interrupt.
TEST_F(LinkTest, TwoInterruptsGiveOneWakeUpAndTheSocketRaisesItAgainWhileCellsRemain) {
  Run([&] {
    NU_EVENT_GROUP& group = GetSysInfoPtr(T_MSG_ROUTER)->evGrp;
    std::memset(&group, 0, sizeof group);
    NU_Create_Event_Group(&group, const_cast<CHAR*>("T_MSG_RO"));
    EventHolder<CIPCSocket> socket;
    Connect(socket, kLinkBursts);
    socket.m_CBWait = &AL_CBWaitForEvent;
    socket.m_CBWaitInx = 0;
    socket.m_CBSet = &AL_CBSetEvent;
    socket.m_CBSetInx = 0;  // re-raise only: no doorbell line on this board

    ASSERT_TRUE(Peer().send(Pattern(40, 1)));
    AIMHISR();
    ASSERT_TRUE(Peer().send(Pattern(50, 2)));
    AIMHISR();
    std::vector<uint8_t> buffer(2048);
    UINT32 size = 0;
    ASSERT_EQ(socket.Recv(buffer.data(), 2048, &size), 1);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(PendingRouterEvents(), EV_RECV_DATA) << "raised again: a message still waits";
    ASSERT_EQ(socket.Recv(buffer.data(), 2048, &size), 1);
    EXPECT_EQ(size, 50u);
    EXPECT_EQ(PendingRouterEvents(), 0u) << "nothing left, nothing raised";

    // A raise of this side's own event wakes a receiver without any interrupt.
    UNSIGNED woke = 0;
    Spawn("WAITER", 5, [&] { woke = static_cast<UNSIGNED>(AL_CBWaitForEvent(0)); });
    NU_Sleep(1);
    EXPECT_EQ(woke, 0u);
    AL_CBSetEvent(0);
    NU_Sleep(1);
    EXPECT_EQ(woke, EV_RECV_DATA);

    // The modem side's panic bit stops the phone rather than passing for data.
    ThePanic.m_PanicMode = FALSE;
    NU_Set_Events(&group, EV_RECV_DATA | EV_CP_PANIC, NU_OR);
    EXPECT_TRUE(testsupport::Panics([] { AL_CBWaitForEvent(0); }));
    NU_Delete_Event_Group(&group);
  });
}

}  // namespace
}  // namespace link_test
