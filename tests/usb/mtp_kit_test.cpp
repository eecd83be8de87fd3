// The MTP function kit over the controller driver, driven by the PC's MTP initiator: the
// session frame's answers, DeviceInfo and StorageInfo as the setters configured them, data
// phases of sizes around the packet sizes both ways, events, the class requests, the
// connection notices, and the kit's handles and free-object counts.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mtpkit/mtp_dataset.h"
#include "platform/mtpkit/nu_mtpf.h"
#include "platform/pchost/mtp_client.h"
#include "platform/pchost/mtp_datasets.h"
#include "platform/port/addr.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_fixture.h"

namespace {

const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x79, 0x56, 0, 1, 0, 0, 0, 1};
const UINT8 kConfigHigh[39] = {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,
                               7, 5, 0x01, 2, 0x00, 0x02, 0, 7, 5, 0x82, 2, 0x00, 0x02, 0,
                               7, 5, 0x83, 3, 64, 0, 4};
const UINT8 kConfigFull[39] = {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,
                               7, 5, 0x01, 2, 64, 0, 0, 7, 5, 0x82, 2, 64, 0, 0,
                               7, 5, 0x83, 3, 64, 0, 64};

constexpr UINT32 kStore1 = 0x00010001, kStore2 = 0x00020001;
constexpr UINT32 kMtpMemory = 0x2280000;

// What the test handlers move: the object GetObject sends, what SendObject received.
std::vector<uint8_t> g_object;
std::vector<uint8_t> g_received;
NU_SEMAPHORE g_hold;          // a SendObject whose data phase was cancelled waits on it
BOOLEAN g_hold_after_cancel = NU_FALSE;

STATUS TestGetHandles(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, d->cmd.params[0]);
  if (!s) return NU_MTPF_Send_Response(d, MTP_RESP_INVALID_STORAGE, nullptr, 0);
  std::vector<uint8_t> out(4, 0);
  UINT32 n = 0;
  for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&s->root, nullptr); o; o = NU_MTPF_Obj_Next(&s->root, o)) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(o->handle >> (8 * i)));
    ++n;
  }
  std::memcpy(out.data(), &n, 4);
  const STATUS st = NU_MTPF_Send_Dataset(d, out.data(), static_cast<UINT32>(out.size()));
  return st != NU_SUCCESS ? st : NU_MTPF_Send_Response(d, MTP_RESP_OK, nullptr, 0);
}

// GetObjectInfo from the kit's record, as the firmware's handler packs it.
STATUS TestGetObjectInfo(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = d->cmd.params[0] ? NU_MTPF_Obj_Find_Global(d, d->cmd.params[0]) : nullptr;
  if (!o) return NU_MTPF_Send_Response(d, MTP_RESP_INVALID_HANDLE, nullptr, 0);
  auto text = [](const NU_MTPF_STR& t) {
    return t.str ? std::u16string(t.str, t.num_chars - 1u) : std::u16string();
  };
  mtpkit::DatasetWriter w;
  w.u32(o->storage_id);
  w.u16(o->format);
  w.u16(o->protection);
  w.u32(static_cast<uint32_t>(o->size));
  w.u16(o->thumb_format);
  for (uint32_t v : {o->thumb_size, o->thumb_width, o->thumb_height, o->image_width, o->image_height,
                     o->image_depth, o->parent_handle}) {
    w.u32(v);
  }
  w.u16(o->assoc_type);
  w.u32(o->assoc_desc);
  w.u32(o->seq_num);
  w.string(text(o->file_name));
  w.string(text(o->cap_date));
  w.string(text(o->mod_date));
  w.string(text(o->keywords));
  const STATUS st = NU_MTPF_Send_Dataset(d, w.bytes().data(), static_cast<UINT32>(w.bytes().size()));
  return st != NU_SUCCESS ? st : NU_MTPF_Send_Response(d, MTP_RESP_OK, nullptr, 0);
}

// GetObject: the test object in chunks of 512 KiB, as the firmware's handler sends files.
STATUS TestGetObject(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT32 total = static_cast<UINT32>(g_object.size());
  UINT32 sent = 0;
  do {
    const UINT32 n = total - sent < 0x80000 ? total - sent : 0x80000;
    const STATUS st = d->tsp->Send_Data(d->tsp->port, g_object.data() + sent, n, total,
                                        sent + n == total ? 2 : 1);
    if (st != NU_SUCCESS) return st;
    sent += n;
  } while (sent < total);
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, nullptr, 0);
}

// SendObject: the whole data phase, its payload count as the response's parameter.
STATUS TestSendObject(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  g_received.assign(g_object.size() + 4096, 0);
  UINT32 got = 0;
  const STATUS st = NU_MTPF_Get_Dataset(d, g_received.data(), static_cast<UINT32>(g_received.size()), &got);
  g_received.resize(got);
  if (st == NU_USBF_MTP_CANCELLED && g_hold_after_cancel) NU_Obtain_Semaphore(&g_hold, NU_SUSPEND);
  if (st != NU_SUCCESS) return st;
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, &got, 1);
}

// SendObjectInfo: the dataset read and taken, the object to come announced as handle 1.
STATUS TestSendObjectInfo(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  std::vector<uint8_t> info(4096);
  UINT32 got = 0;
  const STATUS st = NU_MTPF_Get_Dataset(d, info.data(), static_cast<UINT32>(info.size()), &got);
  if (st != NU_SUCCESS) return st;
  const UINT32 params[3] = {kStore1, 0xFFFFFFFF, 1};
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, params, 3);
}

// A handler that refuses without reading the host's data: the kit reads it first.
STATUS TestRefuse(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  return NU_MTPF_Send_Response(d, 0x2002, nullptr, 0);
}

NU_MTPF_TRANSPORT MakeTransport(NU_USBF_MTP* port) {
  return {port, NU_USBF_MTP_Init, NU_USBF_MTP_Deinit, NU_USBF_MTP_Send_Data, NU_USBF_MTP_Get_Data,
          NU_USBF_MTP_Send_Response, NU_USBF_MTP_Send_Event, NU_USBF_MTP_Cancel_Xfer};
}

class MtpKitTest : public usb_test::UsbBoardTest {
 protected:
  // The kit with two stores and the test handlers, attached, enumerated, its first
  // connection notice taken.
  void Start() {
    NU_Create_Semaphore(&g_hold, const_cast<CHAR*>("HOLD"), 0, NU_FIFO);
    g_hold_after_cancel = NU_FALSE;
    ASSERT_EQ(NU_USBF_Create(&usbf_, "USBF", &UMS_MemPool), NU_SUCCESS);
    ASSERT_EQ(NU_USBF_STACK_Create(&stack_, &usbf_, "STACK"), NU_SUCCESS);
    ASSERT_EQ(NU_USBF_MTP_Create(&tsp_, "USBFMTP_DRVR", &stack_, &UMS_MemPool), NU_SUCCESS);
    transport_ = MakeTransport(&tsp_);
    m_UsbCharge_Checkduplication = 0;
    device_ = NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, nullptr, 0};
    ASSERT_TRUE(UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS));
    ASSERT_EQ(function_demo_add_hw(&stack_, &device_, &UMS_MemPool), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Create(&mtp_, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &transport_),
              NU_SUCCESS);
    Configure();
    NU_USB_Turn_On();
    ASSERT_TRUE(PlugAndEnumerate());
    EXPECT_EQ(NextNotice(), NU_MTPF_EV_CONN_SUCCESS);
    client_ = std::make_unique<pchost::MtpClient>(*pc_);
  }

  void Configure() {
    EXPECT_EQ(NU_MTPF_Dev_Set_Manuf(&mtp_, u"TALVORA ELECTRONICS"), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Dev_Set_Model(&mtp_, u"TKX-K410"), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Dev_Set_Serial(&mtp_, u"350000000000017"), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Dev_Set_Version(&mtp_, u"1.0"), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Dev_Set_Vender_Ext(&mtp_, u"microsoft.com: 1.0;"), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_PROP_Dev_Add_New(&mtp_, 0xD402, MTP_TYPE_STR, 1, MTP_FORM_NONE), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_PROP_Obj_Add_New(&mtp_, 0x3009, 0xDC07), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Store_Add_New(&mtp_, kStore1, 3, 2, 0), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Store_Set_Capacity(&mtp_, kStore1, 1, 0x40000000), NU_SUCCESS);  // 5 GiB
    EXPECT_EQ(NU_MTPF_Store_Set_FreeSpace(&mtp_, kStore1, 1000, 1, 0x00001000), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Store_Set_Desc(&mtp_, kStore1, u"PMP"), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Store_Add_New(&mtp_, kStore2, 4, 2, 0), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Store_Set_Desc(&mtp_, kStore2, u"Memory card"), NU_SUCCESS);
    mtp_.ptp_ops[0x1007 - NU_MTPF_PTP_FIRST] = TestGetHandles;
    mtp_.ptp_ops[0x1008 - NU_MTPF_PTP_FIRST] = TestGetObjectInfo;
    mtp_.ptp_ops[0x1009 - NU_MTPF_PTP_FIRST] = TestGetObject;
    mtp_.ptp_ops[0x100D - NU_MTPF_PTP_FIRST] = TestSendObject;
    mtp_.ptp_ops[0x1016 - NU_MTPF_PTP_FIRST] = TestRefuse;
  }

  void Stop() {
    client_.reset();
    NU_Set_Events(&mtp_.event_group, NU_MTPF_EV_END, NU_OR);
    EXPECT_EQ(NextNotice(), NU_MTPF_EV_DISCONNECTED);
    NU_MTPF_Delete(&mtp_);
    _NU_USBF_MTP_Delete(&tsp_);
    EndSession();
    NU_Delete_Semaphore(&g_hold);
  }

  UNSIGNED NextNotice(UNSIGNED ticks = 3000) {
    UNSIGNED event = 0, size = 0;
    if (NU_Receive_From_Queue(&UMS_MTP_Queue, &event, 1, &size, ticks) != NU_SUCCESS) return 0;
    return event;
  }

  pchost::MtpReply Transact(uint16_t code, std::vector<uint32_t> params = {},
                            std::vector<uint8_t> out = {}, bool send = false) {
    pchost::MtpReply reply;
    bool done = false;
    client_->transaction(code, std::move(params), std::move(out), send, [&](pchost::MtpReply r) {
      reply = std::move(r);
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }, 60000));
    return reply;
  }

  pchost::MtpReply Open(uint32_t id = 1) {
    pchost::MtpReply reply;
    bool done = false;
    client_->open_session(id, [&](pchost::MtpReply r) {
      reply = std::move(r);
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return reply;
  }

  uint16_t DeviceStatus() {
    uint16_t code = 0;
    bool done = false;
    client_->device_status([&](int, uint16_t c) {
      code = c;
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return code;
  }

  // Payload sizes whose containers end inside a packet, fill whole 64- and 512-byte packets
  // (a zero-length packet follows), or span the transport's stage.
  void DataPhasesBothWays(const std::vector<uint32_t>& sizes) {
    for (uint32_t n : sizes) {
      SCOPED_TRACE(n);
      g_object.resize(n);
      for (uint32_t i = 0; i < n; ++i) g_object[i] = static_cast<uint8_t>(i * 31 + n);
      pchost::MtpReply down;
      bool done = false;
      client_->transaction(0x1009, {1}, {}, false, [&](pchost::MtpReply r) {
        down = std::move(r);
        done = true;
      });
      ASSERT_TRUE(WaitFor([&] { return done; }, 60000));
      EXPECT_EQ(down.code, MTP_RESP_OK);
      EXPECT_EQ(down.data_length_field, n + 12);
      EXPECT_TRUE(down.data == g_object);
      done = false;
      pchost::MtpReply up;
      client_->transaction(0x100D, {}, g_object, true, [&](pchost::MtpReply r) {
        up = std::move(r);
        done = true;
      });
      ASSERT_TRUE(WaitFor([&] { return done; }, 60000));
      EXPECT_EQ(up.code, MTP_RESP_OK);
      EXPECT_EQ(up.params, std::vector<uint32_t>{n});
      EXPECT_TRUE(g_received == g_object);
    }
  }

  NU_USBF_MTP tsp_{};
  NU_MTPF_TRANSPORT transport_{};
  NU_MTPF_DRVR mtp_{};
  std::unique_ptr<pchost::MtpClient> client_;
};

TEST_F(MtpKitTest, TheSessionFrameAnswersEveryCommand) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_SESSION_NOT_OPEN);
    EXPECT_EQ(Open(0).code, MTP_RESP_INVALID_PARAMETER);
    EXPECT_EQ(Open(7).code, MTP_RESP_OK);
    struct Case {
      const char* name;
      uint16_t code;
      uint32_t transaction;  // 0xFFFFFFFF: the client's next
      std::vector<uint8_t> data;
      uint16_t response;
    };
    const Case kCases[] = {
        {"a second OpenSession", 0x1002, 0xFFFFFFFF, {}, MTP_RESP_SESSION_ALREADY_OPEN},
        {"transaction ID 0", 0x1004, 0, {}, MTP_RESP_INVALID_TRANSACTION},
        {"a new transaction", 0x1004, 0xFFFFFFFF, {}, MTP_RESP_OK},
        {"the same transaction again", 0x1004, 0xFFFFFFFE, {}, MTP_RESP_INVALID_TRANSACTION},
        {"an operation outside the tables", 0x1099, 0xFFFFFFFF, {}, MTP_RESP_NOT_SUPPORTED},
        {"an empty PTP slot", 0x1014, 0xFFFFFFFF, {}, MTP_RESP_NOT_SUPPORTED},
        {"an empty MTP slot", 0x9805, 0xFFFFFFFF, {}, MTP_RESP_NOT_SUPPORTED},
        {"an empty extension slot with data", 0x9202, 0xFFFFFFFF, std::vector<uint8_t>(700, 1),
         MTP_RESP_NOT_SUPPORTED},
        {"a refusal with 1,500 bytes of data", 0x1016, 0xFFFFFFFF, std::vector<uint8_t>(1500, 2),
         0x2002},
        {"the next command after it", 0x1004, 0xFFFFFFFF, {}, MTP_RESP_OK},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const uint32_t next = client_->next_transaction();
      if (c.transaction == 0) client_->set_next_transaction(0);
      if (c.transaction == 0xFFFFFFFE) client_->set_next_transaction(next - 1);
      const pchost::MtpReply r = Transact(c.code, c.code == 0x1002 ? std::vector<uint32_t>{9}
                                                                    : std::vector<uint32_t>{},
                                          c.data, !c.data.empty());
      EXPECT_EQ(r.transport, 0);
      EXPECT_EQ(r.code, c.response);
      if (c.transaction == 0 || c.transaction == 0xFFFFFFFE) client_->set_next_transaction(next);
    }
    // The lock held elsewhere: DeviceBusy, and the command runs once it is free.
    ASSERT_EQ(NU_Obtain_Semaphore(&mtp_.lock, NU_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_DEVICE_BUSY);
    NU_Release_Semaphore(&mtp_.lock);
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_OK);
    EXPECT_EQ(Transact(0x1003).code, MTP_RESP_OK);
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_SESSION_NOT_OPEN);
    Stop();
  });
}

TEST_F(MtpKitTest, DeviceAndStorageInformationAreWhatWasConfigured) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    const pchost::MtpReply info = Transact(0x1001);
    ASSERT_EQ(info.code, MTP_RESP_OK);
    pchost::mtp::DeviceInfo d;
    ASSERT_TRUE(pchost::mtp::decode_device_info(info.data, &d));
    EXPECT_EQ(d.standard_version, 100);
    EXPECT_EQ(d.vendor_extension_id, 6u);
    EXPECT_EQ(d.vendor_extension_desc, u"microsoft.com: 1.0;");
    EXPECT_EQ(d.manufacturer, u"TALVORA ELECTRONICS");
    EXPECT_EQ(d.model, u"TKX-K410");
    EXPECT_EQ(d.serial_number, u"350000000000017");
    EXPECT_EQ(d.device_version, u"1.0");
    EXPECT_EQ(d.device_properties, std::vector<uint16_t>{0xD402});
    EXPECT_EQ(d.playback_formats, std::vector<uint16_t>{0x3009});
    EXPECT_EQ(d.operations, (std::vector<uint16_t>{0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1007,
                                                   0x1008, 0x1009, 0x100D, 0x100F, 0x1010, 0x1016}));
    ASSERT_EQ(Open().code, MTP_RESP_OK);
    const pchost::MtpReply ids = Transact(0x1004);
    EXPECT_EQ(ids.data, (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 1, 0, 1, 0, 2, 0}));
    pchost::mtp::StorageInfo s;
    ASSERT_TRUE(pchost::mtp::decode_storage_info(Transact(0x1005, {kStore1}).data, &s));
    EXPECT_EQ(s.storage_type, 3);
    EXPECT_EQ(s.filesystem_type, 2);
    EXPECT_EQ(s.max_capacity, 0x140000000ull);
    EXPECT_EQ(s.free_space, 0x100001000ull);
    EXPECT_EQ(s.free_objects, 1000u);
    EXPECT_EQ(s.description, u"PMP");
    EXPECT_EQ(Transact(0x1005, {0x00030001}).code, MTP_RESP_INVALID_STORAGE);
    EXPECT_EQ(Transact(0x1005, {}).code, MTP_RESP_INVALID_STORAGE);
    Stop();
  });
}

TEST_F(MtpKitTest, DataPhasesAtHighSpeed) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Open().code, MTP_RESP_OK);
    DataPhasesBothWays({0, 1, 52, 500, 501, 1012, 0x10000 - 12, 0x10000, 0x80000 + 3,
                              0x100000 + 500});
    Stop();
  });
}

TEST_F(MtpKitTest, DataPhasesAtFullSpeed) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Open().code, MTP_RESP_OK);
    DataPhasesBothWays({0, 52, 53, 116, 500, 0x10000 - 12, 70000});
    Stop();
  }, false);
}

TEST_F(MtpKitTest, EventsGoOutOnTheInterruptEndpoint) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
      uint16_t code;
      std::vector<uint32_t> params;
    } kEvents[] = {{0x4002, {5}}, {0x400C, {0x00020001}}, {0xC801, {1, 0xDC07, 3}}};
    for (const auto& e : kEvents) {
      ASSERT_EQ(NU_MTPF_Send_Event(&mtp_, e.code, e.params.data(), static_cast<UINT8>(e.params.size())),
                NU_SUCCESS);
      pchost::MtpEvent got;
      bool done = false;
      client_->read_event([&](pchost::MtpEvent ev) {
        got = ev;
        done = true;
      });
      ASSERT_TRUE(WaitFor([&] { return done; }));
      EXPECT_EQ(got.transport, 0);
      EXPECT_EQ(got.code, e.code);
      EXPECT_EQ(got.params, e.params);
    }
    Stop();
  });
}

TEST_F(MtpKitTest, ClassRequestsCancelResetStatusAndCompatibleId) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    const usb_test::PcResult compat = Control({0xC0, 0x6F, 0, 4, 40});
    ASSERT_EQ(compat.data.size(), 40u);
    EXPECT_EQ(std::string(compat.data.begin() + 18, compat.data.begin() + 21), "MTP");
    EXPECT_EQ(compat.data[16], 0);  // interface 0
    EXPECT_NE(Control({0xC0, 0x6F, 0, 5, 10}).status, 0);  // no extended properties
    ASSERT_EQ(Open().code, MTP_RESP_OK);
    EXPECT_EQ(DeviceStatus(), 0x2001);

    // A SendObject whose data phase the host cancels half-way: busy until the handler is done.
    g_object.assign(0x100000, 7);
    g_hold_after_cancel = NU_TRUE;
    const uint32_t tid = client_->next_transaction();
    client_->set_next_transaction(tid + 1);
    std::vector<uint8_t> part = pchost::MtpClient::data_container(0x100D, tid, g_object);
    part.resize(0x8000);
    bool sent = false;
    client_->raw(pchost::MtpClient::container(1, 0x100D, tid, {}), false, [&](pchost::MtpReply) {
      client_->raw(part, false, [&](pchost::MtpReply) { sent = true; });
    });
    ASSERT_TRUE(WaitFor([&] { return sent; }));
    bool cancelled = false;
    client_->cancel(tid, [&](int st) {
      EXPECT_EQ(st, 0);
      cancelled = true;
    });
    ASSERT_TRUE(WaitFor([&] { return cancelled; }));
    EXPECT_EQ(DeviceStatus(), 0x2019);
    NU_Release_Semaphore(&g_hold);
    EXPECT_TRUE(WaitFor([&] { return DeviceStatus() == 0x2001; }, 100));
    EXPECT_LE(g_received.size(), 0x8000u);
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_OK);

    // Device Reset ends the session.
    bool reset = false;
    client_->device_reset([&](int st) {
      EXPECT_EQ(st, 0);
      reset = true;
    });
    ASSERT_TRUE(WaitFor([&] { return reset; }));
    EXPECT_TRUE(WaitFor([&] { return DeviceStatus() == 0x2001; }, 100));
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_SESSION_NOT_OPEN);
    EXPECT_EQ(Open().code, MTP_RESP_OK);
    Stop();
  });
}

TEST_F(MtpKitTest, EachConfigurationIsNoticedAndTheCableEndsTheTask) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Open().code, MTP_RESP_OK);
    EXPECT_EQ(Control({0x00, USB_SET_CONFIGURATION, 0, 0, 0}).status, 0);
    EXPECT_EQ(Control({0x00, USB_SET_CONFIGURATION, 1, 0, 0}).status, 0);
    EXPECT_EQ(NextNotice(), NU_MTPF_EV_CONN_SUCCESS);
    EXPECT_EQ(Transact(0x1004).code, MTP_RESP_SESSION_NOT_OPEN);  // the session went with it
    Plug(false);
    // The cable's own notice comes too; the kit's end comes once.
    std::vector<UNSIGNED> notices;
    while (UNSIGNED n = NextNotice(500)) notices.push_back(n);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), NU_MTPF_EV_DISCONNECTED), 1);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), NU_MTPF_EV_CONN_SUCCESS), 0);
    client_.reset();
    NU_MTPF_Delete(&mtp_);
    _NU_USBF_MTP_Delete(&tsp_);
    EndSession();
    NU_Delete_Semaphore(&g_hold);
  });
}

TEST_F(MtpKitTest, HandlesAreNeverReusedAndFreeObjectCountsHold) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<UINT32> handles;
    for (int i = 0; i < 40; ++i) {
      UINT32 h = 0;
      ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, 0, 0x3009, 100, &h), NU_SUCCESS);
      handles.push_back(h);
    }
    EXPECT_EQ(handles.front(), 1u);
    EXPECT_EQ(handles.back(), 40u);
    // 35 deletions: a PC may still hold those handles, so the new objects get fresh ones.
    for (int i = 0; i < 35; ++i) ASSERT_EQ(NU_MTPF_Obj_Delete(&mtp_, handles[i]), NU_SUCCESS);
    std::vector<UINT32> again;
    for (int i = 0; i < 34; ++i) {
      UINT32 h = 0;
      ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, 0, 0x3009, 100, &h), NU_SUCCESS);
      again.push_back(h);
    }
    EXPECT_EQ(again[0], 41u);
    EXPECT_EQ(again[33], 74u);

    struct Case {
      const char* name;
      UINT32 store, parent;
      STATUS status;
    };
    ASSERT_EQ(NU_MTPF_Store_Set_FreeSpace(&mtp_, kStore2, 1, 0, 4096), NU_SUCCESS);
    const Case kCases[] = {
        {"the last free object", kStore2, 0, NU_SUCCESS},
        {"none left", kStore2, 0, NU_MTPF_STORE_FULL},
        {"no such store", 0x00090001, 0, NU_MTPF_INVALID_STORE},
        {"no such parent", kStore1, 999, NU_MTPF_INVALID_OBJECT},
    };
    UINT32 last = 0;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      UINT32 h = 0;
      EXPECT_EQ(NU_MTPF_Obj_Add_New(&mtp_, c.store, c.parent, 0x3009, 1, &h), c.status);
      if (c.status == NU_SUCCESS) last = h;
      else EXPECT_EQ(h, 0u);
    }
    EXPECT_EQ(NU_MTPF_Store_Find(&mtp_, kStore2)->free_objects, 0u);
    ASSERT_EQ(NU_MTPF_Obj_Delete(&mtp_, last), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Store_Find(&mtp_, kStore2)->free_objects, 1u);
    // A folder goes with what is below it, and references to it go too.
    UINT32 folder = 0, song = 0, list = 0;
    ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, 0, 0x3001, 0, &folder), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, folder, 0x3009, 9, &song), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, 0, 0xBA05, 0, &list), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Set_Refs(&mtp_, list, &song, 1), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&mtp_, song)->ref_handle, list);
    const UINT32 missing = 9999;
    EXPECT_EQ(NU_MTPF_Obj_Set_Refs(&mtp_, list, &missing, 1), NU_MTPF_INVALID_OBJECT);
    ASSERT_EQ(NU_MTPF_Obj_Delete(&mtp_, folder), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&mtp_, song), nullptr);
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&mtp_, list)->p_ref.count, 0u);
    Stop();
  });
}

// The console's listing: the handles of a store, then each object's information, decoded by
// the PC's own decoder.
TEST_F(MtpKitTest, TheConsoleListsAStoresObjects) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    UINT32 folder = 0, song = 0;
    ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, 0, 0x3001, 0, &folder), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Set_File_Name(&mtp_, kStore1, folder, u"Music"), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Add_New(&mtp_, kStore1, folder, 0x3009, 4321, &song), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Set_File_Name(&mtp_, kStore1, song, u"song.mp3"), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Obj_Set_Mod_Date(&mtp_, kStore1, song, u"20070723T193600.0"), NU_SUCCESS);
    std::vector<std::string> said;
    pchost::MtpConsole console(*pc_, [&](const std::string& l) { said.push_back(l); });
    console.command("open 5");
    ASSERT_TRUE(WaitFor([&] { return said.size() == 1; }));
    console.command("ls 0x00010001");
    ASSERT_TRUE(WaitFor([&] { return said.size() == 4; }));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "mtp open: 0x2001", "mtp ls: 2 objects",
                        "mtp ls 0x00000001 0x3001 0  \"Music\" parent 0x00000000",
                        "mtp ls 0x00000002 0x3009 4321 20070723T193600.0 \"song.mp3\" parent 0x00000001"}));
    Stop();
  });
}

// The console moves objects between the device and host files piece by piece: a get lands in
// its file whole, and one the device refuses, or whose file cannot be written, leaves nothing
// behind; a put sends a file's bytes, whatever their count against the packets and the
// client's transfers.
TEST_F(MtpKitTest, TheConsoleMovesObjectsBetweenTheDeviceAndHostFiles) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    mtp_.ptp_ops[0x100C - NU_MTPF_PTP_FIRST] = TestSendObjectInfo;
    testsupport::TempDir dir;
    std::vector<std::string> said;
    pchost::MtpConsole console(*pc_, [&](const std::string& l) { said.push_back(l); });
    auto run = [&](const std::string& words, size_t lines) {
      said.clear();
      console.command(words);
      EXPECT_TRUE(WaitFor([&] { return said.size() >= lines; }, 60000)) << words;
      return said;
    };
    ASSERT_EQ(run("open 1", 1), std::vector<std::string>{"mtp open: 0x2001"});
    auto pattern = [](size_t n) {
      std::string bytes(n, '\0');
      for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + n);
      return bytes;
    };

    const std::string dest = dir.WriteFile("back.bin", "what was there");
    const std::string object = pattern(0x80000 + 3);
    g_object.assign(object.begin(), object.end());
    // GetPartialObject is not in the test's tables: the device refuses it.
    EXPECT_EQ(run("part 1 0 16 " + dest, 1), std::vector<std::string>{"mtp part: 0x2005"});
    EXPECT_EQ(testsupport::ReadFile(dest), "what was there");
    EXPECT_FALSE(std::filesystem::exists(dest + ".part"));
    EXPECT_EQ(run("get 1 " + dest, 2),
              (std::vector<std::string>{"mtp get: 0x2001", "mtp get: 524291 bytes"}));
    EXPECT_TRUE(testsupport::ReadFile(dest) == object);
    EXPECT_FALSE(std::filesystem::exists(dest + ".part"));
    EXPECT_EQ(run("get 1 " + dir / "no-such-folder/back.bin", 2),
              (std::vector<std::string>{"mtp get: 0x2001", "mtp get: 524291 bytes (not saved)"}));

    struct Case {
      const char* name;
      size_t size;
    };
    const Case kCases[] = {
        {"an empty file", 0},
        {"a container that ends inside its first packet", 100},
        {"a container of three whole transfers, a zero-length packet after them", 3 * 0x10000 - 12},
        {"a container that ends inside a later transfer", 200000},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string bytes = pattern(c.size);
      const std::string source = dir.WriteFile("up.bin", bytes);
      g_object.assign(bytes.begin(), bytes.end());
      g_received.clear();
      const std::vector<std::string> lines = run("put " + source + " 0x00010001", 2);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], "mtp put: 0x2001 0x00010001 0xFFFFFFFF 0x00000001");
      char send[64];
      std::snprintf(send, sizeof send, "mtp send: 0x2001 0x%08zX", c.size);
      EXPECT_EQ(lines[1], send);
      EXPECT_TRUE(std::string(g_received.begin(), g_received.end()) == bytes);
    }
    EXPECT_EQ(run("put " + dir / "missing.bin", 1),
              std::vector<std::string>{"mtp put: cannot read " + dir / "missing.bin"});
    Stop();
  });
}

}  // namespace
