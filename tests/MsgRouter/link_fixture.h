// The firmware's link classes against the modem side's own end of the wire (platform/modem),
// on a window of the simulated SDRAM. Each test gets a fresh machine and a clean window; the
// sockets are connected without callbacks (nothing waits for an interrupt, nothing pulses).

#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "platform/port/sdram.h"
#include "platform/modem/link_peer.h"
#include "support/firmware_fixture.h"

namespace link_test {

// A window of its own, away from the link's and the paged frames.
inline constexpr UINT32 kWindow = 0x03000000;
inline constexpr UINT32 kWindowSize = 0x00100000;

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return v;
}

class LinkTest : public testsupport::FirmwareTest {
 protected:
  void SetUp() override {
    dm340::sdram_map();
    std::memset(Window(), 0, kWindowSize);
  }
  static uint8_t* Window() { return dm340::sdram_ptr(kWindow, kWindowSize); }

  // The modem side listens with pipes of `bursts`; the firmware's socket connects to them.
  void Connect(CIPCSocket& socket, uint32_t bursts) {
    peer_ = std::make_unique<modem::LinkPeer>(Window(), bursts, bursts);
    peer_->listen();
    ASSERT_EQ(socket.Connect(kWindow, bursts, bursts), 1);
  }
  modem::LinkPeer& Peer() { return *peer_; }

  std::unique_ptr<modem::LinkPeer> peer_;
};

}  // namespace link_test
