// The transport runs in two worlds: the function driver's task submits IRPs and sleeps on the
// event group, and the controller's interrupt work completes them and answers the control
// requests. A Cancel, a Device Reset or the loss of the configuration flushes the bulk pipes,
// so a task blocked in a transfer always wakes with a status that says why.

#include "platform/mtpkit/nu_usbf_mtp.h"

#include <cstring>

#include "platform/port/byte_io.h"

namespace {

constexpr UINT8 kBulkOut = 0x01, kBulkIn = 0x82, kInterruptIn = 0x83;
constexpr UINT8 kCancel = 0x64, kGetExtendedEvent = 0x65, kDeviceReset = 0x66,
                kGetDeviceStatus = 0x67, kVendorCode = 0x6F;
constexpr UINT16 kCancelCode = 0x4001;
constexpr UINT16 kOk = 0x2001, kBusy = 0x2019;

NU_USBF_MTP* of(NU_USB_DRVR* d) { return reinterpret_cast<NU_USBF_MTP*>(d); }
NU_USBF_MTP* of_port(VOID* port) { return static_cast<NU_USBF_MTP*>(port); }


VOID signal(NU_USBF_MTP* cb, UNSIGNED bits) {
  if (cb->events) NU_Set_Events(cb->events, bits, NU_OR);
}
VOID clear(NU_USBF_MTP* cb, UNSIGNED bits) {
  if (cb->events) NU_Set_Events(cb->events, ~bits, NU_AND);
}

constexpr UNSIGNED kHostBits = NU_USBF_MTP_EV_GONE | NU_USBF_MTP_EV_DETACHED |
                               NU_USBF_MTP_EV_CANCEL | NU_USBF_MTP_EV_RESET;

// Why a transfer may not go on, from the bits standing in the group.
STATUS standing_abort(NU_USBF_MTP* cb, UNSIGNED got) {
  if (got & (NU_USBF_MTP_EV_GONE | NU_USBF_MTP_EV_DETACHED)) return NU_USBF_MTP_NOT_READY;
  if (got & (NU_USBF_MTP_EV_CANCEL | NU_USBF_MTP_EV_RESET)) return NU_USBF_MTP_CANCELLED;
  if (got & cb->abort_bits) return NU_USBF_MTP_ABORTED;
  return NU_SUCCESS;
}

STATUS check_ready(NU_USBF_MTP* cb) {
  if (!cb->events) return NU_USBF_MTP_NOT_READY;
  UNSIGNED got = 0;
  if (NU_Retrieve_Events(cb->events, kHostBits | cb->abort_bits, NU_OR, &got, NU_NO_SUSPEND) ==
      NU_SUCCESS) {
    const STATUS st = standing_abort(cb, got);
    if (st != NU_SUCCESS) return st;
  }
  return cb->configured ? NU_SUCCESS : NU_USBF_MTP_NOT_READY;
}

VOID irp_done(NU_USB_PIPE*, NU_USB_IRP* irp) {
  NU_USBF_MTP* cb = static_cast<NU_USBF_MTP*>(irp->callback_data);
  if (irp == &cb->out_irp) {
    cb->rx_busy = NU_FALSE;
    signal(cb, NU_USBF_MTP_EV_OUT_DONE);
  } else if (irp == &cb->in_irp) {
    cb->tx_busy = NU_FALSE;
    signal(cb, NU_USBF_MTP_EV_IN_DONE);
  } else if (irp == &cb->intr_irp) {
    cb->intr_busy = NU_FALSE;
  }
}

// Submits an IRP on a bulk pipe and sleeps until it completes or something ends it; an IRP
// still out then is flushed back before the call returns, so its buffer is free again.
STATUS transfer(NU_USBF_MTP* cb, UINT8 endpoint, NU_USB_IRP* irp, UINT8* buffer, UINT32 length,
                UINT32 flags, BOOLEAN* busy, UNSIGNED done_bit) {
  STATUS st = check_ready(cb);
  if (st != NU_SUCCESS) return st;
  NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(cb->stack, endpoint);
  if (!pipe) return NU_USBF_MTP_NOT_READY;
  clear(cb, done_bit);
  NU_USB_IRP_Create(irp, length, buffer, flags, irp_done, cb);
  *busy = NU_TRUE;
  st = NU_USB_PIPE_Submit_IRP(pipe, irp);
  if (st != NU_SUCCESS) {
    *busy = NU_FALSE;
    return st;
  }
  UNSIGNED got = 0;
  NU_Retrieve_Events(cb->events, done_bit | kHostBits | cb->abort_bits, NU_OR, &got, NU_SUSPEND);
  if (!(got & done_bit)) {
    pipe = NU_USBF_STACK_Get_Pipe(cb->stack, endpoint);
    if (*busy && pipe) NU_USB_PIPE_Flush(pipe);
    *busy = NU_FALSE;
    clear(cb, done_bit);
    return standing_abort(cb, got);
  }
  clear(cb, done_bit);
  if (irp->status == NU_USB_IRP_CANCELLED) {
    NU_Retrieve_Events(cb->events, kHostBits | cb->abort_bits, NU_OR, &got, NU_NO_SUSPEND);
    st = standing_abort(cb, got);
    return st != NU_SUCCESS ? st : NU_USBF_MTP_CANCELLED;
  }
  return irp->status;
}

UINT16 max_packet(NU_USBF_MTP* cb, UINT8 endpoint) {
  NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(cb->stack, endpoint);
  return pipe && pipe->wMaxPacketSize ? pipe->wMaxPacketSize : 64;
}

// Everything in flight is dropped: the host starts over with a new container.
VOID drop_transfers(NU_USBF_MTP* cb) {
  NU_USB_PIPE* in = NU_USBF_STACK_Get_Pipe(cb->stack, kBulkIn);
  NU_USB_PIPE* out = NU_USBF_STACK_Get_Pipe(cb->stack, kBulkOut);
  if (in) NU_USB_PIPE_Flush(in);
  if (out) NU_USB_PIPE_Flush(out);
  cb->rx_have = cb->rx_at = 0;
  cb->rx_ended = NU_TRUE;
  cb->tx_open = NU_FALSE;
  cb->tx_fill = 0;
}

VOID cancel_data_done(NU_USB_PIPE*, NU_USB_IRP* irp) {
  NU_USBF_MTP* cb = static_cast<NU_USBF_MTP*>(irp->callback_data);
  if (irp->status != NU_SUCCESS || irp->actual_length < 6) return;
  if (byteio::le16(cb->ctrl_data) != kCancelCode) return;
  cb->cancelled_transaction = byteio::le32(cb->ctrl_data + 2);
  cb->device_status = kBusy;
  drop_transfers(cb);
  signal(cb, NU_USBF_MTP_EV_CANCEL);
}

// The extended compatible ID: one function, interface 0, "MTP".
const UINT8 kCompatId[40] = {40, 0, 0, 0, 0x00, 0x01, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                             0, 1, 'M', 'T', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0};

STATUS mtp_new_setup(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE*,
                     NU_USB_SETUP_PKT* s) {
  NU_USBF_MTP* cb = of(drvr);
  const UINT8 type = s->bmRequestType & 0x60;
  if (type == 0x40 && s->bRequest == kVendorCode && (s->bmRequestType & 0x80)) {
    if (s->wIndex != 4) return NU_USB_INVLD_ARG;  // only the compatible ID is described
    return NU_USBF_STACK_Send_Ctrl_Data(stack, kCompatId, sizeof kCompatId, s->wLength);
  }
  if (type != 0x20) return NU_USB_INVLD_ARG;
  switch (s->bRequest) {
    case kCancel: {
      if (s->bmRequestType != 0x21 || s->wLength != 6) return NU_USB_INVLD_ARG;
      NU_USB_IRP_Create(&cb->ctrl_irp, 6, cb->ctrl_data, 0, cancel_data_done, cb);
      return NU_USB_PIPE_Submit_IRP(&stack->ctrl_pipe, &cb->ctrl_irp);
    }
    case kDeviceReset:
      if (s->bmRequestType != 0x21 || s->wLength != 0) return NU_USB_INVLD_ARG;
      cb->device_status = kBusy;
      drop_transfers(cb);
      signal(cb, NU_USBF_MTP_EV_RESET);
      return NU_SUCCESS;
    case kGetDeviceStatus: {
      if (s->bmRequestType != 0xA1) return NU_USB_INVLD_ARG;
      UINT8 answer[4];
      byteio::put_le16(answer, 4);
      byteio::put_le16(answer + 2, cb->device_status);
      return NU_USBF_STACK_Send_Ctrl_Data(stack, answer, sizeof answer, s->wLength);
    }
    case kGetExtendedEvent: {
      // No event carries more than its container holds: the last one, without parameters.
      if (s->bmRequestType != 0xA1) return NU_USB_INVLD_ARG;
      UINT8 answer[8];
      byteio::put_le16(answer, byteio::le16(cb->event_buf + 6));
      byteio::put_le32(answer + 2, byteio::le32(cb->event_buf + 8));
      byteio::put_le16(answer + 6, 0);
      return NU_USBF_STACK_Send_Ctrl_Data(stack, answer, sizeof answer, s->wLength);
    }
    default:
      return NU_USB_INVLD_ARG;
  }
}

STATUS mtp_initialize(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device, UINT8) {
  NU_USBF_MTP* cb = of(drvr);
  cb->stack = stack;
  cb->device = device;
  cb->configured = NU_TRUE;
  cb->rx_have = cb->rx_at = 0;
  cb->rx_ended = NU_TRUE;
  cb->tx_open = NU_FALSE;
  cb->tx_fill = 0;
  cb->device_status = kOk;
  signal(cb, NU_USBF_MTP_EV_CONFIGURED);
  return NU_SUCCESS;
}

STATUS mtp_notify(NU_USB_DRVR* drvr, NU_USBF_STACK*, NU_USB_DEVICE*, UINT32 event) {
  NU_USBF_MTP* cb = of(drvr);
  if (event == USBF_EVENT_DISCONNECT) {
    cb->configured = NU_FALSE;
    signal(cb, NU_USBF_MTP_EV_GONE | NU_USBF_MTP_EV_DETACHED);
  } else if (event == USBF_EVENT_RESET) {
    cb->configured = NU_FALSE;
    signal(cb, NU_USBF_MTP_EV_GONE);
  }
  return NU_SUCCESS;
}

STATUS mtp_disconnect(NU_USB_DRVR* drvr, NU_USBF_STACK*, NU_USB_DEVICE*) {
  NU_USBF_MTP* cb = of(drvr);
  cb->configured = NU_FALSE;
  signal(cb, NU_USBF_MTP_EV_GONE);
  return NU_SUCCESS;
}

const NU_USB_DRVR_DISPATCH kMtpDispatch = {mtp_initialize, mtp_new_setup, nullptr, mtp_notify,
                                           mtp_disconnect};

}  // namespace

STATUS NU_USBF_MTP_Create(NU_USBF_MTP* cb, const CHAR* name, NU_USBF_STACK* stack,
                          NU_MEMORY_POOL* pool) {
  if (!cb || !stack || !pool) return NU_USB_INVLD_ARG;
  std::memset(cb, 0, sizeof *cb);
  cb->drvr.dispatch = &kMtpDispatch;
  cb->drvr.name = name;
  cb->drvr.interface_number = 0;
  cb->drvr.context = cb;
  cb->stack = stack;
  cb->pool = pool;
  cb->device_status = kOk;
  cb->rx_ended = NU_TRUE;
  VOID* rx = nullptr;
  VOID* tx = nullptr;
  if (NU_Allocate_Memory(pool, &rx, NU_USBF_MTP_STAGE, NU_NO_SUSPEND) != NU_SUCCESS) {
    return NU_USB_MAX_EXCEEDED;
  }
  if (NU_Allocate_Memory(pool, &tx, NU_USBF_MTP_STAGE, NU_NO_SUSPEND) != NU_SUCCESS) {
    NU_Deallocate_Memory(rx);
    return NU_USB_MAX_EXCEEDED;
  }
  cb->rx_stage = static_cast<UINT8*>(rx);
  cb->tx_stage = static_cast<UINT8*>(tx);
  return NU_USB_STACK_Register_Drvr(stack, &cb->drvr);
}

STATUS _NU_USBF_MTP_Delete(NU_USBF_MTP* cb) {
  if (!cb) return NU_USB_INVLD_ARG;
  if (cb->rx_stage) NU_Deallocate_Memory(cb->rx_stage);
  if (cb->tx_stage) NU_Deallocate_Memory(cb->tx_stage);
  cb->rx_stage = cb->tx_stage = nullptr;
  cb->events = nullptr;
  return NU_SUCCESS;
}

STATUS NU_USBF_MTP_Init(VOID* port, NU_EVENT_GROUP* events, UNSIGNED abort_bits) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb || !events) return NU_USB_INVLD_ARG;
  cb->events = events;
  cb->abort_bits = abort_bits;
  if (cb->configured) signal(cb, NU_USBF_MTP_EV_CONFIGURED);
  return NU_SUCCESS;
}

STATUS NU_USBF_MTP_Deinit(VOID* port) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb) return NU_USB_INVLD_ARG;
  if (cb->stack) {
    NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(cb->stack, kInterruptIn);
    if (pipe && cb->intr_busy) NU_USB_PIPE_Flush(pipe);
  }
  cb->events = nullptr;
  return NU_SUCCESS;
}

STATUS NU_USBF_MTP_Send_Data(VOID* port, const UINT8* chunk, UINT32 length, UINT64 total,
                             UINT8 type) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb || (length && !chunk) || (type != 1 && type != 2)) return NU_USB_INVLD_ARG;
  if (!cb->tx_open) {
    const UINT64 whole = total + 12;
    byteio::put_le32(cb->tx_stage, whole > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UINT32>(whole));
    byteio::put_le16(cb->tx_stage + 4, 2);
    byteio::put_le16(cb->tx_stage + 6, cb->code);
    byteio::put_le32(cb->tx_stage + 8, cb->transaction);
    cb->tx_fill = 12;
    cb->tx_open = NU_TRUE;
  }
  // A full stage goes out only when more bytes need its room, so the last IRP of a container
  // is never empty and ends with the container's own short or zero-length packet.
  while (length != 0) {
    if (cb->tx_fill == NU_USBF_MTP_STAGE) {
      const STATUS st = transfer(cb, kBulkIn, &cb->in_irp, cb->tx_stage, cb->tx_fill, 0,
                                 &cb->tx_busy, NU_USBF_MTP_EV_IN_DONE);
      cb->tx_fill = 0;
      if (st != NU_SUCCESS) {
        cb->tx_open = NU_FALSE;
        return st;
      }
    }
    const UINT32 room = NU_USBF_MTP_STAGE - cb->tx_fill;
    const UINT32 n = length < room ? length : room;
    std::memcpy(cb->tx_stage + cb->tx_fill, chunk, n);
    cb->tx_fill += n;
    chunk += n;
    length -= n;
  }
  if (type != 2) return NU_SUCCESS;
  const STATUS st = transfer(cb, kBulkIn, &cb->in_irp, cb->tx_stage, cb->tx_fill,
                             USB_ZERO_PACKET, &cb->tx_busy, NU_USBF_MTP_EV_IN_DONE);
  cb->tx_fill = 0;
  cb->tx_open = NU_FALSE;
  return st;
}

STATUS NU_USBF_MTP_Get_Data(VOID* port, UINT8* buffer, UINT32 length, UINT32* actual,
                            BOOLEAN* ended) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb || !buffer || !actual || !ended || length == 0) return NU_USB_INVLD_ARG;
  *actual = 0;
  *ended = NU_FALSE;
  if (cb->rx_at == cb->rx_have) {
    const BOOLEAN fresh = cb->rx_ended;
    // The driver asking for a new container is the end of any cancel or reset it handled.
    if (fresh && check_ready(cb) == NU_SUCCESS) cb->device_status = kOk;
    const STATUS st = transfer(cb, kBulkOut, &cb->out_irp, cb->rx_stage, NU_USBF_MTP_STAGE, 0,
                               &cb->rx_busy, NU_USBF_MTP_EV_OUT_DONE);
    cb->rx_have = cb->rx_at = 0;
    if (st != NU_SUCCESS) {
      cb->rx_ended = NU_TRUE;
      return st;
    }
    const UINT32 got = cb->out_irp.actual_length;
    cb->rx_have = got;
    cb->rx_ended = got < NU_USBF_MTP_STAGE || got % max_packet(cb, kBulkOut) != 0;
    // A command container names what the data and response containers that follow answer.
    if (fresh) {
      if (got >= 12 && byteio::le16(cb->rx_stage + 4) == 1) {
        cb->code = byteio::le16(cb->rx_stage + 6);
        cb->transaction = byteio::le32(cb->rx_stage + 8);
        cb->tx_open = NU_FALSE;
        cb->tx_fill = 0;
      }
    }
  }
  const UINT32 left = cb->rx_have - cb->rx_at;
  const UINT32 n = length < left ? length : left;
  std::memcpy(buffer, cb->rx_stage + cb->rx_at, n);
  cb->rx_at += n;
  *actual = n;
  *ended = cb->rx_ended && cb->rx_at == cb->rx_have;
  return NU_SUCCESS;
}

STATUS NU_USBF_MTP_Send_Response(VOID* port, UINT16 code, UINT32 transaction,
                                 const UINT32* params, UINT8 num_params) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb || num_params > 5 || (num_params && !params)) return NU_USB_INVLD_ARG;
  const UINT32 length = 12 + 4u * num_params;
  byteio::put_le32(cb->response, length);
  byteio::put_le16(cb->response + 4, 3);
  byteio::put_le16(cb->response + 6, code);
  byteio::put_le32(cb->response + 8, transaction);
  for (UINT8 i = 0; i < num_params; ++i) byteio::put_le32(cb->response + 12 + 4 * i, params[i]);
  return transfer(cb, kBulkIn, &cb->in_irp, cb->response, length, USB_ZERO_PACKET, &cb->tx_busy,
                  NU_USBF_MTP_EV_IN_DONE);
}

// Events do not wait for the host: one that finds the previous still unread is refused.
STATUS NU_USBF_MTP_Send_Event(VOID* port, UINT16 code, UINT32 transaction, const UINT32* params,
                              UINT8 num_params) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb || num_params > 3 || (num_params && !params)) return NU_USB_INVLD_ARG;
  if (!cb->configured) return NU_USBF_MTP_NOT_READY;
  if (cb->intr_busy) return NU_USB_MAX_EXCEEDED;
  NU_USB_PIPE* pipe = NU_USBF_STACK_Get_Pipe(cb->stack, kInterruptIn);
  if (!pipe) return NU_USBF_MTP_NOT_READY;
  const UINT32 length = 12 + 4u * num_params;
  byteio::put_le32(cb->event_buf, length);
  byteio::put_le16(cb->event_buf + 4, 4);
  byteio::put_le16(cb->event_buf + 6, code);
  byteio::put_le32(cb->event_buf + 8, transaction);
  for (UINT8 i = 0; i < num_params; ++i) byteio::put_le32(cb->event_buf + 12 + 4 * i, params[i]);
  NU_USB_IRP_Create(&cb->intr_irp, length, cb->event_buf, 0, irp_done, cb);
  cb->intr_busy = NU_TRUE;
  const STATUS st = NU_USB_PIPE_Submit_IRP(pipe, &cb->intr_irp);
  if (st != NU_SUCCESS) cb->intr_busy = NU_FALSE;
  return st;
}

STATUS NU_USBF_MTP_Cancel_Xfer(VOID* port) {
  NU_USBF_MTP* cb = of_port(port);
  if (!cb) return NU_USB_INVLD_ARG;
  if (cb->stack) drop_transfers(cb);
  return NU_SUCCESS;
}
