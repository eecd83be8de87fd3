// Robustness of the firmware's end against what the modem side may write: random and broken
// cells and records (fixed seeds, over 100,000 messages), received and handed to a subscriber
// as the router does. Nothing may stop the phone; every message that starts on a clean cell
// boundary arrives intact, and afterwards the link carries valid messages as before.

#include <random>

#include "link_fixture.h"
#include "support/modem_link.h"

namespace link_test {
namespace {

constexpr uint32_t kBursts = 1024;
constexpr int kBatch = 24;

struct Item {
  std::vector<uint8_t> cells;
  bool clean_message = false;  // a whole valid record that should arrive as it is
  std::vector<uint8_t> record;
  bool ends_clean = true;      // the firmware is back on a message boundary after it
};

class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : rng_(seed) {}

  Item Next() {
    Item item;
    const int kind = Pick(100);
    if (kind < 55) {
      item.record = Record(5 + Length());
      item.cells = modem::cells_of(item.record);
      item.clean_message = true;
    } else if (kind < 65) {
      item.cells = modem::cells_of(Bytes(Pick(5)));  // shorter than a record's head
    } else if (kind < 75) {
      item.cells = Bytes(32 * (1 + Pick(3)));  // noise
      item.ends_clean = false;
    } else if (kind < 85) {
      item.cells = modem::cells_of(Record(5 + Length()));
      const size_t cell = Pick(static_cast<int>(item.cells.size() / 32));
      item.cells[32 * cell + Pick(2)] = static_cast<uint8_t>(Pick(256));  // marker or count
      item.ends_clean = false;
    } else if (kind < 92) {
      item.cells = modem::cells_of(Record(2049 + Pick(300)));  // longer than any message
    } else {
      item.cells = modem::cells_of(Record(40 + Length()));
      item.cells.resize(item.cells.size() - 32);  // its last cell never comes
      item.ends_clean = false;
    }
    return item;
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  size_t Length() {
    const int r = Pick(100);
    if (r < 70) return Pick(61);
    if (r < 95) return 61 + Pick(240);
    return Pick(2044);
  }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng_());
    return b;
  }
  std::vector<uint8_t> Record(size_t n) { return Bytes(n); }

  std::mt19937 rng_;
};

struct Inbox {
  Inbox() {
    std::memset(&queue, 0, sizeof queue);
    NU_Create_Queue(&queue, const_cast<CHAR*>("FUZZ"), words, 200, NU_VARIABLE_SIZE, 5, NU_FIFO);
  }
  ~Inbox() { NU_Delete_Queue(&queue); }
  // The records that arrived, as the modem side wrote them (main, sub, payload).
  void Take(std::vector<std::vector<uint8_t>>* out) {
    PublishMessage m;
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&queue, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      std::vector<uint8_t> r = modem::record_of({m.getMainEvent(), m.getSubEvent(), {}});
      if (m.getData()) r.insert(r.end(), m.getData(), m.getData() + m.getSize());
      m.deleteData();
      out->push_back(std::move(r));
    }
  }
  NU_QUEUE queue;
  UNSIGNED words[200];
};

// Receives everything waiting as the router does, handing each record to the agent.
void Drain(CIPCSocket& socket, Inbox& inbox, std::vector<std::vector<uint8_t>>* delivered) {
  static UINT8 buffer[IPC_MAX_MESSAGE];
  while (!socket.IsEmpty()) {
    UINT32 size = 0;
    if (socket.Recv(buffer, sizeof buffer, &size)) {
      MsgRouter_Publish(buffer, size);
      inbox.Take(delivered);
    }
  }
}

bool IsSubsequence(const std::vector<std::vector<uint8_t>>& wanted,
                   const std::vector<std::vector<uint8_t>>& got) {
  size_t at = 0;
  for (const auto& g : got) {
    if (at < wanted.size() && g == wanted[at]) ++at;
  }
  return at == wanted.size();
}

TEST_F(LinkTest, RandomAndBrokenCellsNeitherStopThePhoneNorItsDeliveries) {
  Run([&] {
    testsupport::TheModemLink().Start(false);
    // The system's own handling of its common events acts on the whole phone (the panel, the
    // TV output) and is not what this checks: random records reach subscribers only.
    SEAgent::commonEvents.clear();
    ThePanic.m_PanicMode = FALSE;  // armed: any assertion fails the test
    CIPCSocket socket;
    Connect(socket, kBursts);
    Inbox inbox;
    SEAgent subscriber;
    subscriber.registerApp(&inbox.queue);
    subscriber.subscribe(0xFFFFFFFF, 0);
    size_t messages = 0, clean = 0;
    bool panicked = testsupport::Panics([&] {
      for (uint32_t seed : {1u, 2u, 3u}) {
        Fuzzer fuzz(seed);
        while (messages < 34000u * seed) {
          std::vector<std::vector<uint8_t>> wanted, delivered;
          bool boundary = true;
          for (int i = 0; i < kBatch; ++i, ++messages) {
            Item item = fuzz.Next();
            if (!Peer().send_cells(item.cells)) break;
            // Only records whose main has one bit reach a (bit, 0) subscriber.
            const uint32_t main = item.record.size() >= 4
                ? item.record[0] | item.record[1] << 8 | item.record[2] << 16 |
                      static_cast<uint32_t>(item.record[3]) << 24
                : 0;
            if (item.clean_message && boundary && main != 0 && (main & (main - 1)) == 0) {
              wanted.push_back(item.record);
            }
            if (item.clean_message && boundary) ++clean;
            boundary = item.ends_clean;
          }
          Drain(socket, inbox, &delivered);
          ASSERT_TRUE(IsSubsequence(wanted, delivered)) << "seed " << seed << " at " << messages;
        }
      }
    });
    EXPECT_FALSE(panicked);
    EXPECT_GE(messages, 100000u);
    EXPECT_GT(clean, 30000u);

    // Afterwards: a thousand plain messages, every one delivered as it was sent.
    std::vector<std::vector<uint8_t>> sent, delivered;
    for (int i = 0; i < 1000; ++i) {
      std::vector<uint8_t> r = modem::record_of(
          {1u << (i % 32), static_cast<uint8_t>(i), Pattern(i % 300, static_cast<uint8_t>(i))});
      ASSERT_TRUE(Peer().send(r));
      sent.push_back(r);
      if (i % 20 == 19) Drain(socket, inbox, &delivered);
    }
    Drain(socket, inbox, &delivered);
    EXPECT_EQ(delivered, sent);
  }, 3600 * sim::kSecond);
}

}  // namespace
}  // namespace link_test
