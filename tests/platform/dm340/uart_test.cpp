// The UART: characters leave at line speed, the FIFOs and status bits behave as the driver
// reads them, received characters carry their error flags, and an interrupt-driven driver of
// the firmware's shape moves whole strings both ways without losing a character.

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/types.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340_test::ChipTest;

constexpr UINT32 UART0 = 0x00030300;
constexpr UINT32 DATA = UART0 + 0x0;
constexpr UINT32 BIT_RATE = UART0 + 0x2;
constexpr UINT32 MODE = UART0 + 0x4;
constexpr UINT32 RX_FIFO = UART0 + 0x6;
constexpr UINT32 TX_FIFO = UART0 + 0x8;
constexpr UINT32 STATUS = UART0 + 0xC;
constexpr UINT32 INTC_IRQ0 = 0x00030508;
constexpr UINT32 INTC_IRQENTRY0 = 0x00030518;
constexpr UINT32 INTC_EINT0 = 0x00030528;
constexpr UINT32 INTC_INTPRI00 = 0x00030540;
constexpr UINT32 CLKC_MOD2 = 0x0003089C;

constexpr UINT16 TX_EMPTY = 0x1, RX_FIFO_EM = 0x4, TIOF = 0x100, TX_FIFO_TR = 0x400,
                 RX_FIFO_TR = 0x800;

struct Sent {
  sim::Nanos at;
  UINT8 c;
};

class UartTest : public ChipTest {
 protected:
  void SetUp() override {
    ChipTest::SetUp();
    chip.uart0.on_transmit([this](UINT8 c) { sent.push_back({events.now(), c}); });
    for (UINT32 k = 0; k < 26; ++k)
      REG16(INTC_INTPRI00 + 2 * k) = static_cast<UINT16>(2 * k | (2 * k + 1) << 8);
  }

  // The driver's port opening: clock on, FIFOs cleared, bit rate, 8N1, triggers, then the
  // receive and time-out interrupts enabled and the source unmasked.
  void open_port(UINT32 baud) {
    REG16(CLKC_MOD2) |= 0x80;
    REG16(RX_FIFO) = 0x8000;
    REG16(TX_FIFO) = 0x8000;
    REG16(MODE) &= static_cast<UINT16>(~0xC000);
    REG16(BIT_RATE) = static_cast<UINT16>(27000000 / (16 * baud) - 1);
    REG16(MODE) = 0;
    REG16(RX_FIFO) = 0x0300;
    REG16(TX_FIFO) = 0;
    REG16(MODE) |= 0x8000 | 0x0400;
    REG16(INTC_IRQ0) = 0x1000;
    REG16(INTC_EINT0) |= 0x1000;
  }

  UINT16 status() { return REG16(STATUS); }
  sim::Nanos char_ns() const { return chip.uart0.char_time(); }
  // n characters back to back at 115200 (divisor 13): 2240 cycles of 27 MHz each.
  static sim::Nanos span(sim::Nanos n) { return (n * 2240000 + 26) / 27; }

  // --- A driver of the firmware's shape: rings, one character per transmit interrupt. ---
  std::deque<UINT8> tx_ring;  // the front stays until the interrupt after it was sent
  std::vector<UINT16> rx_ring;
  std::vector<sim::Nanos> rx_taken_at;

  void lisr() {
    const UINT16 s = REG16(STATUS);
    if (s & (RX_FIFO_TR | TIOF)) {
      while (REG16(STATUS) & RX_FIFO_EM) {
        rx_ring.push_back(REG16(DATA));
        rx_taken_at.push_back(events.now());
      }
    }
    if ((REG16(STATUS) & ~TX_FIFO_TR) && (REG16(MODE) & 0x4000)) {
      tx_ring.pop_front();
      if (tx_ring.empty()) REG16(MODE) &= static_cast<UINT16>(~0x4000);
      else REG16(DATA) = tx_ring.front();
    }
  }

  // The processor taking interrupts: the dispatcher's entry, clear and call.
  void serve() {
    for (int guard = 0; lines.irq; ++guard) {
      ASSERT_LT(guard, 100) << "interrupt storm";
      const unsigned source = REG16(INTC_IRQENTRY0) / 4 - 1;
      REG16(INTC_IRQ0 + 2 * (source / 16)) = static_cast<UINT16>(1 << (source % 16));
      ASSERT_EQ(source, 12u);
      lisr();
    }
  }

  void run_until(sim::Nanos t) {
    while (events.has_events() && events.next_time() <= t) {
      events.run_next();
      serve();
    }
  }

  void put_char(UINT8 c) {
    if (!tx_ring.empty()) {
      tx_ring.push_back(c);
      return;
    }
    tx_ring.push_back(c);
    while (!(REG16(STATUS) & TX_EMPTY)) {
      events.run_next();
      serve();
    }
    REG16(DATA) = c;
    REG16(MODE) |= 0x4000;
  }

  std::vector<Sent> sent;
};

TEST_F(UartTest, CharactersLeaveAtTheProgrammedBitRate) {
  struct Case { UINT32 baud; UINT16 divisor; sim::Nanos ends[3]; };
  // 10 bits x 16 x (divisor + 1) cycles of 27 MHz per character, back to back.
  const Case kCases[] = {
      {115200, 13, {82963, 165926, 248889}},       // 82962.96 ns per character
      {9600, 174, {1037038, 2074075, 3111112}},    // 1037037.04 ns
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.baud);
    open_port(c.baud);
    EXPECT_EQ(static_cast<UINT16>(REG16(BIT_RATE)), c.divisor);
    sent.clear();
    const sim::Nanos t0 = events.now();
    for (UINT8 ch : {'O', 'K', '\n'}) REG16(DATA) = ch;
    events.advance(10 * sim::kMilli);
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i].at - t0, c.ends[i]) << i;
    EXPECT_EQ(sent[1].c, 'K');
  }
}

TEST_F(UartTest, TransmitFifoHoldsThirtyTwoBehindTheShifter) {
  open_port(115200);
  EXPECT_EQ(status() & (TX_EMPTY | TX_FIFO_TR), TX_EMPTY | TX_FIFO_TR);
  for (int i = 0; i < 34; ++i) REG16(DATA) = static_cast<UINT16>('a' + i % 26);
  EXPECT_EQ(chip.uart0.tx_dropped(), 1u);  // one shifting, 32 waiting, the 34th lost
  EXPECT_EQ(status() & (TX_EMPTY | TX_FIFO_TR), 0);

  events.advance(32 * char_ns() + 1);  // 32 gone, the last one shifting, the FIFO empty
  EXPECT_EQ(status() & (TX_EMPTY | TX_FIFO_TR), TX_FIFO_TR);
  events.advance(char_ns());
  EXPECT_EQ(status() & (TX_EMPTY | TX_FIFO_TR), TX_EMPTY | TX_FIFO_TR);
  ASSERT_EQ(sent.size(), 33u);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(sent[i].c, 'a' + i % 26);

  // Clearing the FIFO drops what waits; the character in the shifter still goes.
  for (int i = 0; i < 5; ++i) REG16(DATA) = 'x';
  REG16(TX_FIFO) = 0x8000;
  events.advance(10 * char_ns());
  EXPECT_EQ(sent.size(), 34u);
}

TEST_F(UartTest, ReceivedCharactersCarryTheirFlags) {
  open_port(115200);
  const UINT8 ok[] = {'a', 'b'};
  const UINT8 bad[] = {'c'};
  const UINT8 odd[] = {'d'};
  chip.uart0.inject(ok);
  chip.uart0.inject(bad, dm340::Uart::kFramingError);
  chip.uart0.inject(odd, dm340::Uart::kParityError);
  EXPECT_EQ(status() & RX_FIFO_EM, 0);  // still on the wire
  events.advance(span(4));
  EXPECT_EQ(chip.uart0.rx_backlog(), 0u);
  EXPECT_TRUE(status() & RX_FIFO_EM);
  const UINT16 expected[] = {'a', 'b', 'c' | 0x400, 'd' | 0x100};
  for (UINT16 e : expected) EXPECT_EQ(static_cast<UINT16>(REG16(DATA)), e);
  EXPECT_EQ(status() & RX_FIFO_EM, 0);
  EXPECT_EQ(static_cast<UINT16>(REG16(DATA)), 0);  // empty reads 0

  // Nobody reading: 32 characters fit, the rest are lost and the last kept one says so.
  std::vector<UINT8> many;
  for (int i = 0; i < 40; ++i) many.push_back(static_cast<UINT8>(i));
  chip.uart0.inject(many);
  events.advance(41 * char_ns());
  for (int i = 0; i < 31; ++i) EXPECT_EQ(static_cast<UINT16>(REG16(DATA)), i);
  EXPECT_EQ(static_cast<UINT16>(REG16(DATA)), 31 | 0x200);
  EXPECT_EQ(status() & RX_FIFO_EM, 0);

  // A receive FIFO clear empties it.
  chip.uart0.inject(ok);
  events.advance(3 * char_ns());
  REG16(RX_FIFO) = 0x8000 | 0x0300;
  EXPECT_EQ(status() & (RX_FIFO_EM | TIOF), 0);
}

TEST_F(UartTest, ReceiveTriggerAndTimeOutComeWhenTheyShould) {
  open_port(115200);
  std::vector<UINT8> twenty(20, 'z');
  const sim::Nanos t0 = events.now();
  chip.uart0.inject(twenty);
  events.advance_to(t0 + span(16) - 1);
  EXPECT_EQ(status() & RX_FIFO_TR, 0);
  EXPECT_FALSE(chip.uart0.irq_requested());
  events.advance_to(t0 + span(16));  // the trigger level of 0x300 is 16
  EXPECT_TRUE(status() & RX_FIFO_TR);
  EXPECT_TRUE(lines.irq);
  for (int i = 0; i < 16; ++i) (void)static_cast<UINT16>(REG16(DATA));
  EXPECT_FALSE(lines.irq);

  // Four left behind the trigger: the time-out fetches them three characters after the last.
  const sim::Nanos last = t0 + span(20);
  events.advance_to(last + span(3) - 1);
  EXPECT_EQ(status() & TIOF, 0);
  events.advance_to(last + span(3));
  EXPECT_TRUE(status() & TIOF);
  EXPECT_TRUE(lines.irq);
  (void)static_cast<UINT16>(REG16(DATA));  // a read starts the time-out again
  EXPECT_EQ(status() & TIOF, 0);
  EXPECT_FALSE(lines.irq);
}

TEST_F(UartTest, AnInterruptDrivenDriverMovesWholeStringsBothWays) {
  open_port(115200);
  const std::string out = "Application processor ready\r\n";
  const sim::Nanos t0 = events.now();
  for (char c : out) put_char(static_cast<UINT8>(c));
  run_until(t0 + 100 * sim::kMilli);
  ASSERT_EQ(sent.size(), out.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(sent[i].c, static_cast<UINT8>(out[i]));
  // One character per interrupt still keeps the line busy: each starts as the last ends.
  EXPECT_EQ(sent.back().at - t0, out.size() * char_ns());
  EXPECT_TRUE(tx_ring.empty());
  EXPECT_EQ(REG16(MODE) & 0x4000, 0);

  std::vector<UINT8> in;
  for (int i = 0; i < 100; ++i) in.push_back(static_cast<UINT8>(i * 7));
  const sim::Nanos t1 = events.now();
  chip.uart0.inject(in);
  run_until(t1 + 100 * sim::kMilli);
  ASSERT_EQ(rx_ring.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(rx_ring[i], in[i]) << i;  // no flags
  // 96 came by the trigger, the last 4 by the time-out.
  EXPECT_EQ(rx_taken_at[95] - t1, span(96));
  EXPECT_EQ(rx_taken_at.back() - t1, span(100) + span(3));
  EXPECT_FALSE(lines.irq);
  EXPECT_FALSE(chip.intc.pending(12));
}

}  // namespace
