// Subscriptions and delivery: the agent and handler tasks with the registry and repository, the
// router's hand-over of what the modem side sends, and the send to the modem side.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/firmware_fixture.h"
#include "support/modem_link.h"

namespace {

using testsupport::ModemLink;

// A subscriber's command queue of five-word records.
struct Inbox {
  Inbox() {
    std::memset(&queue, 0, sizeof queue);
    NU_Create_Queue(&queue, const_cast<CHAR*>("INBOX"), words, 100, NU_VARIABLE_SIZE, 5, NU_FIFO);
  }
  ~Inbox() { NU_Delete_Queue(&queue); }
  std::vector<PublishMessage> Take() {
    std::vector<PublishMessage> got;
    PublishMessage m;
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&queue, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      EXPECT_EQ(size, 5u);
      got.push_back(m);
    }
    return got;
  }
  NU_QUEUE queue;
  UNSIGNED words[100];
};

std::vector<uint8_t> Bytes(const PublishMessage& m) {
  return m.getData() ? std::vector<uint8_t>(m.getData(), m.getData() + m.getSize())
                     : std::vector<uint8_t>{};
}

class DeliveryTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    gDebugMask |= KCOMMON | KMSGROUTER;
    gIpcSocketSts = 0;
    testsupport::TheModemLink().Start();
  }
};

TEST_F(DeliveryTest, EachQueueSubscriberGetsTheRecordWithItsOwnPayloadCopy) {
  Run([] {
    Inbox a, b;
    SEAgent agent_a, agent_b;
    agent_a.registerApp(&a.queue);
    agent_b.registerApp(&b.queue);
    agent_a.subscribe(APP_DEFINED_EVENT, 0);
    agent_b.subscribe(APP_DEFINED_EVENT, APP_CHANGE_LOCK_INFO);
    ModemLink::Publish(APP_DEFINED_EVENT, APP_CHANGE_LOCK_INFO, {1, 2, 3});
    auto got_a = a.Take(), got_b = b.Take();
    ASSERT_EQ(got_a.size(), 1u);
    ASSERT_EQ(got_b.size(), 1u);
    for (const PublishMessage& m : {got_a[0], got_b[0]}) {
      EXPECT_EQ(m.getMainEvent(), APP_DEFINED_EVENT);
      EXPECT_EQ(m.getSubEvent(), APP_CHANGE_LOCK_INFO);
      EXPECT_EQ(m.getRoutingInfo(), -1);
      EXPECT_EQ(Bytes(m), (std::vector<uint8_t>{1, 2, 3}));
    }
    EXPECT_NE(got_a[0].getData(), got_b[0].getData());
    got_a[0].deleteData();
    EXPECT_EQ(Bytes(got_b[0]), (std::vector<uint8_t>{1, 2, 3}));
    got_b[0].deleteData();

    // Without a payload: a null pointer and size 0.
    ModemLink::Publish(APP_DEFINED_EVENT, 9);
    got_a = a.Take();
    ASSERT_EQ(got_a.size(), 1u);
    EXPECT_EQ(got_a[0].getData(), nullptr);
    EXPECT_EQ(got_a[0].getSize(), 0u);
  });
}

// Which published categories reach a subscription: (main, 0) covers every family whose bit
// main has; a pair covers exactly itself; one held both ways is delivered twice.
TEST_F(DeliveryTest, SubscriptionsCoverTheirCategories) {
  struct Case {
    std::vector<std::pair<UINT32, UINT8>> subscriptions;
    UINT32 main;
    UINT8 sub;
    size_t copies;
  };
  const Case kCases[] = {
      {{{0x30, 0}}, 0x20, 7, 1},          {{{0x30, 0}}, 0x10, 1, 1},
      {{{0x30, 0}}, 0x40, 1, 0},          {{{0x30, 0}}, 0x30, 1, 0},
      {{{0x30, 5}}, 0x20, 5, 0},          {{{0x30, 5}}, 0x30, 5, 1},
      {{{0x20, 0}, {0x20, 7}}, 0x20, 7, 2}, {{{0x20, 7}, {0x20, 7}}, 0x20, 7, 1},
      {{{0, 0}}, 0x20, 7, 0},
  };
  Run([&] {
    for (const Case& c : kCases) {
      testsupport::TheModemLink().Start();
      Inbox inbox;
      SEAgent agent;
      agent.registerApp(&inbox.queue);
      for (const auto& [main, sub] : c.subscriptions) agent.subscribe(main, sub);
      ModemLink::Publish(c.main, c.sub, {7});
      auto got = inbox.Take();
      EXPECT_EQ(got.size(), c.copies) << c.main << "/" << int(c.sub);
      for (auto& m : got) m.deleteData();
    }
  });
}

TEST_F(DeliveryTest, AnEventGroupSubscriberGetsTheBitAndNoRecord) {
  Run([] {
    NU_EVENT_GROUP group;
    std::memset(&group, 0, sizeof group);
    NU_Create_Event_Group(&group, const_cast<CHAR*>("SUBS"));
    Inbox inbox;
    SEAgent by_group, by_queue;
    by_group.registerApp(&group);
    by_queue.registerApp(&inbox.queue);
    by_group.subscribe(IPC_CMD_FILE, 0);
    by_queue.subscribe(IPC_CMD_FILE, 0);
    ModemLink::Publish(IPC_CMD_FILE, IPC_SUB_CMD_DELETE_FILE, {1});
    UNSIGNED events = 0;
    EXPECT_EQ(NU_Retrieve_Events(&group, 0xFFFFFFFF, NU_OR_CONSUME, &events, NU_NO_SUSPEND),
              NU_SUCCESS);
    EXPECT_EQ(events, EV_PUBLISHED_MESSAGE);
    auto got = inbox.Take();
    EXPECT_EQ(got.size(), 1u) << "the queue subscriber still gets its record";
    for (auto& m : got) m.deleteData();
    NU_Delete_Event_Group(&group);
  });
}

// A second registration of the same queue gets a handle the registry never holds; an
// unregistered client's subscriptions reach nobody and stop nobody else's delivery.
TEST_F(DeliveryTest, HandlesTheRegistryDoesNotHoldReceiveNothing) {
  Run([&] {
    Inbox first, other;
    SEAgent a, again, b;
    a.registerApp(&first.queue);
    again.registerApp(&first.queue);
    b.registerApp(&other.queue);
    EXPECT_NE(a.SEAHandle, again.SEAHandle);
    EXPECT_EQ(AppManager::Instance()->getSize(), 2);
    again.subscribe(IPC_CMD_INFO, IPC_SUB_CMD_TIME);
    b.subscribe(IPC_CMD_INFO, IPC_SUB_CMD_TIME);
    ModemLink::Publish(IPC_CMD_INFO, IPC_SUB_CMD_TIME, {1});
    EXPECT_TRUE(first.Take().empty());
    auto got = other.Take();
    EXPECT_EQ(got.size(), 1u);
    for (auto& m : got) m.deleteData();

    b.subscribe(IPC_CMD_UI_EVENT, 0);
    b.unRegisterApp(&other.queue);
    EXPECT_EQ(AppManager::Instance()->findAppIndex(b.SEAHandle), AppManager::kNoIndex);
    ModemLink::Publish(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM);
    EXPECT_TRUE(other.Take().empty());

    // A request the agent does not know changes nothing.
    SEAgent::QueueMsg bad;
    bad.request = 7;
    NU_Send_To_Queue(SEAgent::agentQueue, &bad, 4, NU_SUSPEND);
    EXPECT_TRUE(HistoryHas("----Queue input Format error!!!"));
    EXPECT_EQ(AppManager::Instance()->getSize(), 1);
  });
}

TEST(SEAgentHandles, RunFromOneAndRestartAt51AfterTwoBillion) {
  SEAgent::appHandle = 0;
  EXPECT_EQ(SEAgent::createHandle(), 1u);
  EXPECT_EQ(SEAgent::createHandle(), 2u);
  SEAgent::appHandle = 2000000001;
  EXPECT_EQ(SEAgent::createHandle(), 51u);
  EXPECT_EQ(SEAgent::createHandle(), 52u);
  SEAgent::appHandle = 0;
}

TEST(Registry, RemovesInPlaceAndRefusesAThirtyFirstClient) {
  AppManager apps;
  NU_QUEUE queues[31];
  for (UINT32 h = 1; h <= 3; ++h) apps.insert(h, &queues[h], 0);
  apps.remove(2);
  ASSERT_EQ(apps.getSize(), 2);
  EXPECT_EQ(apps.arrQueueMap[0].handle, 1u);
  EXPECT_EQ(apps.arrQueueMap[1].handle, 3u);
  EXPECT_EQ(apps.findAppIndex(77), AppManager::kNoIndex);
  EXPECT_EQ(apps.getAccessPoint(77), 97);
  for (UINT32 h = 4; h <= 31; ++h) apps.insert(h, &queues[h - 1], 0);
  EXPECT_EQ(apps.getSize(), 30);
  apps.insert(99, &queues[0], 1);
  EXPECT_EQ(apps.getSize(), 30);
  EXPECT_EQ(apps.findAppIndex(99), AppManager::kNoIndex);
  EXPECT_EQ(apps.arrQueueMap[29].handle, 31u);
  apps.setCurrentApp(5);
  apps.setCurrentApp(5);
  apps.setCurrentApp(6);
  EXPECT_EQ(apps.getPreviousApp(), 5u);
  EXPECT_EQ(apps.getCurrentApp(), 6u);
}

TEST(Repository, UnsubscribingLeavesOthersAndRemovesEmptyPairs) {
  SubscriberRepository::clear();
  SubscriberRepository* r = SubscriberRepository::Instance();
  r->subscribeApp(1, 0x30, 0);
  r->subscribeApp(1, 0x30, 5);
  r->unSubscribeApp(2, 0x10, 0);  // never subscribed
  EXPECT_EQ(r->getSubscribers(0x10, 9), std::vector<UINT32>{1});
  EXPECT_EQ(r->getSubscribers(0x30, 5), std::vector<UINT32>{1});
  r->unSubscribeApp(1, 0x30, 5);
  EXPECT_EQ(SubscriberRepository::subMap.count({0x30, 5}), 0u);
  r->unSubscribeApp(1, 0x10, 0);
  EXPECT_TRUE(r->getSubscribers(0x10, 9).empty());
  EXPECT_EQ(r->getSubscribers(0x20, 9), std::vector<UINT32>{1});
  SubscriberRepository::clear();
}

// The router's hand-over: main from four bytes, sub from the fifth, the rest a payload copy.
TEST_F(DeliveryTest, TheRouterPublishesWhatTheModemSideSends) {
  Run([&] {
    Inbox inbox;
    SEAgent agent;
    agent.registerApp(&inbox.queue);
    agent.subscribe(IPC_CMD_MP3, 0);
    const uint8_t five[5] = {0x00, 0x04, 0, 0, 2};
    MsgRouter_Publish(five, 5);
    std::vector<uint8_t> big(2048, 0x5A);
    big[0] = 0x00, big[1] = 0x04, big[2] = big[3] = 0, big[4] = 3;
    MsgRouter_Publish(big.data(), 2048);
    MsgRouter_Publish(five, 4);
    auto got = inbox.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].getSubEvent(), 2);
    EXPECT_EQ(got[0].getData(), nullptr);
    EXPECT_EQ(got[1].getSize(), 2043u);
    EXPECT_EQ(Bytes(got[1]), std::vector<uint8_t>(2043, 0x5A));
    got[1].deleteData();
    EXPECT_TRUE(HistoryHas("[IPC] Recv(4): shorter than a message header, dropped"));
  });
}

TEST_F(DeliveryTest, SendsReachTheModemSideAndAreDumpedUpTo52Bytes) {
  Run([&] {
    std::vector<uint8_t> record(60);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(SendMessage(record.data(), 60), 0);
    const auto& sent = testsupport::TheModemLink().Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].main, 0x03020100u);
    EXPECT_EQ(sent[0].sub, 4);
    EXPECT_EQ(sent[0].payload.size(), 55u);
    std::string dump;
    for (int i = 0; i < 52; ++i) {
      char b[4];
      std::snprintf(b, sizeof b, "%.2X ", i);
      dump += b;
    }
    bool found = false;
    for (const std::string& line : HistoryLines()) {
      const size_t at = line.find("[IPC] Send(60) T:");
      if (at == std::string::npos) continue;
      found = true;
      EXPECT_EQ(line.substr(line.find("==> ") + 4), dump + "... ");
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(SendMessage(record.data(), 4), -1) << "shorter than a record's head";
  });
}

TEST_F(DeliveryTest, TheInitReportGoesOnceBothHalvesAreInAndAgainOnEveryLaterCall) {
  Run([&] {
    auto& link = testsupport::TheModemLink();
    SendApInitCompleteReportToCp(1);
    EXPECT_TRUE(link.Sent().empty());
    SendApInitCompleteReportToCp(0);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0], (modem::Message{1, 15, {}}));
    SendApInitCompleteReportToCp(1);
    EXPECT_EQ(link.Sent().size(), 2u);
  });
}

TEST_F(DeliveryTest, NothingIsSentWhileTheLinkIsDown) {
  Run([&] {
    testsupport::TheModemLink().Start(false);
    const uint8_t record[5] = {1, 0, 0, 0, 15};
    EXPECT_EQ(SendMessage(record, 5), -1);
  });
}

}  // namespace

namespace {

// No modem side listens: 120 tries, each a failed attempt of one tick and, but after the last,
// a pause of 500 ticks, then the pipes' magics and the assertion.
TEST_F(DeliveryTest, WithoutAModemSideTheRouterGivesUpAfter120TriesAndStopsThePhone) {
  Run([&] {
    testsupport::TheModemLink().Start(false);
    ThePanic.m_PanicMode = FALSE;  // armed, as after start-up
    const UNSIGNED before = NU_Retrieve_Clock();
    EXPECT_TRUE(testsupport::Panics([] { MsgRouter_Connect(); }));
    EXPECT_EQ(NU_Retrieve_Clock() - before, 120u * 1 + 119u * 500);
    EXPECT_TRUE(HistoryHas("magic_a1:0, magic_a2:0"));
    EXPECT_TRUE(HistoryHas("magic_b1:0, magic_b2:0"));
    EXPECT_TRUE(HistoryHas("ASSERT Error( File:"));
  }, 120 * sim::kSecond);
}

}  // namespace
