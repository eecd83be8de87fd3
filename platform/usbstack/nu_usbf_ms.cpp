// Bulk-only transport and the SCSI media layer. The transport runs in the IRP callbacks: a
// command block wrapper comes in, its data phase goes out or in through the unit's hooks in
// buffer-sized pieces, and the status wrapper ends it. Where the host and the device disagree
// about the data phase (the transport's thirteen cases), the device stalls the endpoint the
// host is using and reports what it did not move in the residue, or a phase error.

#include "platform/usbstack/nu_usbf_ms.h"

#include <cstring>

#include "platform/port/addr.h"
#include "platform/port/byte_io.h"

namespace {

constexpr UINT32 kCbwSignature = 0x43425355;  // "USBC"
constexpr UINT32 kCswSignature = 0x53425355;  // "USBS"
constexpr UINT8 kPassed = 0, kFailed = 1, kPhaseError = 2;

enum : UINT8 { kIdle, kCbw, kDataIn, kDataOut, kCsw, kNeedReset };

constexpr UINT8 kNoSense = 0, kMediumError = 3, kIllegalRequest = 5;


NU_USBF_MS* of(NU_USB_DRVR* d) { return reinterpret_cast<NU_USBF_MS*>(d); }
NU_USBF_MS* g_ms_of_irp = nullptr;  // the transport whose IRP is out (one interface per device)

NU_USBF_USER_SCSI* user_of(NU_USBF_MS* ms) {
  return ms->drvr.num_users ? reinterpret_cast<NU_USBF_USER_SCSI*>(ms->drvr.users[0]) : nullptr;
}
NU_USB_PIPE* pipe_in(NU_USBF_MS* ms) { return NU_USBF_STACK_Get_Pipe(ms->stack, 0x82); }
NU_USB_PIPE* pipe_out(NU_USBF_MS* ms) { return NU_USBF_STACK_Get_Pipe(ms->stack, 0x01); }

VOID submit(NU_USBF_MS* ms, NU_USB_PIPE* pipe, UINT8* buffer, UINT32 length,
            NU_USB_IRP_CALLBACK callback) {
  NU_USB_IRP_Create(&ms->irp, length, buffer, 0, callback, nullptr);
  g_ms_of_irp = ms;
  if (pipe) NU_USB_PIPE_Submit_IRP(pipe, &ms->irp);
}

VOID cbw_done(NU_USB_PIPE*, NU_USB_IRP* irp);
VOID wait_cbw(NU_USBF_MS* ms) {
  ms->state = kCbw;
  submit(ms, pipe_out(ms), ms->cbw, 31, cbw_done);
}

VOID csw_done(NU_USB_PIPE*, NU_USB_IRP* irp) {
  NU_USBF_MS* ms = g_ms_of_irp;
  if (irp->status == NU_USB_IRP_CANCELLED || ms->state != kCsw) return;
  wait_cbw(ms);
}

VOID send_csw(NU_USBF_MS* ms) {
  byteio::put_le32(ms->csw, kCswSignature);
  byteio::put_le32(ms->csw + 4, ms->tag);
  byteio::put_le32(ms->csw + 8, ms->residue);
  ms->csw[12] = ms->csw_status;
  ms->state = kCsw;
  submit(ms, pipe_in(ms), ms->csw, 13, csw_done);
}

// The end of a command: what was not moved is the residue; a data phase the host expected and
// the device cut short is stalled, and the status follows the host's clearing of it.
VOID finish(NU_USBF_MS* ms, UINT8 status) {
  ms->csw_status = status;
  ms->residue = ms->host_length > ms->moved ? ms->host_length - ms->moved : 0;
  if (ms->residue != 0 && ms->host_in) {
    ms->csw_waits_for_clear = NU_TRUE;
    ms->state = kCsw;
    NU_USB_PIPE_Stall(pipe_in(ms));
    return;
  }
  if (ms->residue != 0) NU_USB_PIPE_Stall(pipe_out(ms));
  send_csw(ms);
}

NU_USBF_SCSI_MEDIA* unit(NU_USBF_MS* ms) {
  NU_USBF_USER_SCSI* u = user_of(ms);
  return (u && ms->lun < u->num_media) ? u->media[ms->lun] : nullptr;
}

VOID read_next(NU_USBF_MS* ms);
VOID data_in_done(NU_USB_PIPE*, NU_USB_IRP* irp) {
  NU_USBF_MS* ms = g_ms_of_irp;
  if (irp->status == NU_USB_IRP_CANCELLED || ms->state != kDataIn) return;
  ms->moved += irp->actual_length;
  if (ms->blocks_left != 0) return read_next(ms);
  finish(ms, kPassed);
}

VOID read_next(NU_USBF_MS* ms) {
  NU_USBF_SCSI_MEDIA* m = unit(ms);
  const UINT32 n = ms->blocks_left < NU_USBF_SCSI_BUFFER_BLOCKS ? ms->blocks_left : NU_USBF_SCSI_BUFFER_BLOCKS;
  const STATUS st = m->dispatch->Read(m, ms->block, m->buffer, n);
  if (st != NU_SUCCESS) {
    if (m->sense[2] == kNoSense) NU_USBF_SCSI_MEDIA_Set_Sense(m, kMediumError, 0x11, 0);
    return finish(ms, kFailed);
  }
  ms->block += n;
  ms->blocks_left -= n;
  ms->state = kDataIn;
  submit(ms, pipe_in(ms), m->buffer, n * NU_USBF_SCSI_BLOCK, data_in_done);
}

VOID write_next(NU_USBF_MS* ms);
VOID data_out_done(NU_USB_PIPE*, NU_USB_IRP* irp) {
  NU_USBF_MS* ms = g_ms_of_irp;
  if (irp->status == NU_USB_IRP_CANCELLED || ms->state != kDataOut) return;
  NU_USBF_SCSI_MEDIA* m = unit(ms);
  const UINT32 n = irp->length / NU_USBF_SCSI_BLOCK;
  ms->moved += irp->actual_length;
  if (irp->status != NU_SUCCESS || irp->actual_length != irp->length) {
    return finish(ms, kPhaseError);  // the host sent less than the command says
  }
  const STATUS st = m->dispatch->Write(m, ms->block, m->buffer, n);
  if (st != NU_SUCCESS) {
    if (m->sense[2] == kNoSense) NU_USBF_SCSI_MEDIA_Set_Sense(m, kMediumError, 0x0C, 0);
    return finish(ms, kFailed);  // the rest of the host's data meets a halted endpoint
  }
  ms->block += n;
  ms->blocks_left -= n;
  if (ms->blocks_left != 0) return write_next(ms);
  finish(ms, kPassed);
}

VOID write_next(NU_USBF_MS* ms) {
  NU_USBF_SCSI_MEDIA* m = unit(ms);
  const UINT32 n = ms->blocks_left < NU_USBF_SCSI_BUFFER_BLOCKS ? ms->blocks_left : NU_USBF_SCSI_BUFFER_BLOCKS;
  ms->state = kDataOut;
  submit(ms, pipe_out(ms), m->buffer, n * NU_USBF_SCSI_BLOCK, data_out_done);
}

NU_USBF_SCSI_CMD_HOOK hook_of(const NU_USBF_SCSI_MEDIA_DISPATCH* d, UINT8 op) {
  switch (op) {
    case 0x00: return d->Ready;
    case 0x03: return d->Sense;
    case 0x12: return d->Inquiry;
    case 0x1A: return d->Mode_Sense_6;
    case 0x5A: return d->Mode_Sense_10;
    case 0x15: return d->Mode_Sel6;
    case 0x55: return d->Mode_Sel_10;
    case 0x1D: return d->Snd_Diag;
    case 0x04: return d->Format;
    case 0x16: return d->Reserve_Unit;
    case 0x17: return d->Release_Unit;
    case 0x25: return d->Capacity;
    case 0x2F: return d->Verify;
    default: return d->Unknown_SCSI_Command;
  }
}

// READ(10) and WRITE(10): the range is checked whole before any block moves.
VOID block_command(NU_USBF_MS* ms, NU_USBF_SCSI_MEDIA* m, const UINT8* cb, bool read) {
  const UINT32 lba = byteio::be32(cb + 2);
  const UINT32 count = byteio::be16(cb + 7);
  const UINT64 bytes = UINT64{count} * NU_USBF_SCSI_BLOCK;
  const UINT64 end = UINT64{NU_USBF_SCSI_MEDIA_Last_Block(m)} + 1;
  if (ms->host_length == 0 && count != 0) return finish(ms, kPhaseError);          // Hn < Di, Do
  if (count != 0 && ms->host_in != read) return finish(ms, kPhaseError);          // Hi <> Do, Ho <> Di
  if (bytes > ms->host_length) return finish(ms, kPhaseError);                    // Hi < Di, Ho < Do
  if (UINT64{lba} + count > end) {
    NU_USBF_SCSI_MEDIA_Set_Sense(m, kIllegalRequest, 0x21, 0);  // LOGICAL BLOCK ADDRESS OUT OF RANGE
    return finish(ms, kFailed);
  }
  ms->block = lba;
  ms->blocks_left = count;
  if (count == 0) return finish(ms, kPassed);
  if (read) read_next(ms);
  else write_next(ms);
}

VOID command(NU_USBF_MS* ms) {
  NU_USBF_SCSI_MEDIA* m = unit(ms);
  UINT8* cb = ms->cbw + 15;
  const UINT8 op = cb[0];
  m->last_command = op;
  if (op != 0x03) NU_USBF_SCSI_MEDIA_Set_Sense(m, kNoSense, 0, 0);
  if (op == 0x28 || op == 0x2A) return block_command(ms, m, cb, op == 0x28);
  UINT8* data = nullptr;
  UINT32 length = 0;
  NU_USBF_SCSI_CMD_HOOK hook = hook_of(m->dispatch, op);
  const STATUS st = hook ? hook(m, user_of(ms), cb, ms->cbw[14], &data, &length)
                         : NU_USB_INVLD_ARG;
  if (st != NU_SUCCESS) {
    if (m->sense[2] == kNoSense) NU_USBF_SCSI_MEDIA_Set_Sense(m, kIllegalRequest, 0x20, 0);
    return finish(ms, kFailed);
  }
  if (length == 0 || !data) return finish(ms, kPassed);
  if (ms->host_length == 0) return finish(ms, kPhaseError);  // Hn < Di
  if (!ms->host_in) return finish(ms, kPhaseError);          // Ho <> Di
  if (length > ms->host_length) length = ms->host_length;
  ms->blocks_left = 0;
  ms->state = kDataIn;
  submit(ms, pipe_in(ms), data, length, data_in_done);
}

// A wrapper that is not meaningful stops the transport until the host resets it.
VOID cbw_done(NU_USB_PIPE*, NU_USB_IRP* irp) {
  NU_USBF_MS* ms = g_ms_of_irp;
  if (irp->status == NU_USB_IRP_CANCELLED || ms->state != kCbw) return;
  const UINT8* c = ms->cbw;
  NU_USBF_USER_SCSI* user = user_of(ms);
  const bool valid = irp->status == NU_SUCCESS && irp->actual_length == 31 &&
                     byteio::le32(c) == kCbwSignature;
  const bool meaningful = valid && user && (c[13] & 0x0F) < user->num_media &&
                          c[14] >= 1 && c[14] <= 16 && (c[12] & 0x7F) == 0;
  if (!meaningful) {
    ms->state = kNeedReset;
    NU_USB_PIPE_Stall(pipe_in(ms));
    NU_USB_PIPE_Stall(pipe_out(ms));
    return;
  }
  ms->tag = byteio::le32(c + 4);
  ms->host_length = byteio::le32(c + 8);
  ms->host_in = (c[12] & 0x80) != 0;
  ms->lun = c[13] & 0x0F;
  ms->moved = 0;
  ms->blocks_left = 0;
  ms->csw_waits_for_clear = NU_FALSE;
  command(ms);
}

STATUS ms_initialize(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device, UINT8) {
  NU_USBF_MS* ms = of(drvr);
  ms->stack = stack;
  ms->device = device;
  wait_cbw(ms);
  return NU_SUCCESS;
}

STATUS ms_new_setup(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE*, NU_USB_SETUP_PKT* s) {
  NU_USBF_MS* ms = of(drvr);
  NU_USBF_USER_SCSI* user = user_of(ms);
  if (s->bRequest == 0xFE && s->bmRequestType == 0xA1 && s->wValue == 0 && s->wLength == 1) {
    const UINT8 max_lun = user && user->num_media ? static_cast<UINT8>(user->num_media - 1) : 0;
    return NU_USBF_STACK_Send_Ctrl_Data(stack, &max_lun, 1, s->wLength);
  }
  if (s->bRequest == 0xFF && s->bmRequestType == 0x21 && s->wValue == 0 && s->wLength == 0) {
    ms->state = kIdle;  // what the flushes cancel is dropped
    NU_USB_PIPE_Flush(pipe_in(ms));
    NU_USB_PIPE_Flush(pipe_out(ms));
    ms->csw_waits_for_clear = NU_FALSE;
    if (user) {
      for (UINT8 i = 0; i < user->num_media; ++i) {
        NU_USBF_SCSI_MEDIA* m = user->media[i];
        if (m->dispatch->Reset_Device) m->dispatch->Reset_Device(m, user);
      }
    }
    wait_cbw(ms);
    return NU_SUCCESS;
  }
  return NU_USB_INVLD_ARG;
}

STATUS ms_notify(NU_USB_DRVR* drvr, NU_USBF_STACK*, NU_USB_DEVICE*, UINT32 event) {
  NU_USBF_MS* ms = of(drvr);
  if (event == USBF_EVENT_RESET || event == USBF_EVENT_DISCONNECT) ms->state = kIdle;
  if (event != USBF_EVENT_HALT_CLEARED || !ms->stack) return NU_SUCCESS;
  if (ms->state == kNeedReset) {
    // Only the class's reset ends the halt after a wrapper that made no sense.
    NU_USB_PIPE_Stall(pipe_in(ms));
    NU_USB_PIPE_Stall(pipe_out(ms));
    return NU_SUCCESS;
  }
  UINT16 halted = 0;
  NU_USBF_HW* hw = ms->stack->hw;
  hw->dispatch->Get_Endp_Status(hw, 0x82, &halted);
  if (ms->csw_waits_for_clear && !halted) {
    ms->csw_waits_for_clear = NU_FALSE;
    send_csw(ms);
  }
  return NU_SUCCESS;
}

STATUS ms_disconnect(NU_USB_DRVR* drvr, NU_USBF_STACK*, NU_USB_DEVICE*) {
  of(drvr)->state = kIdle;
  return NU_SUCCESS;
}

const NU_USB_DRVR_DISPATCH kMsDispatch = {ms_initialize, ms_new_setup, nullptr, ms_notify,
                                          ms_disconnect};

}  // namespace

// ---- The class driver and its SCSI user -----------------------------------------------------

STATUS NU_USBF_MS_Create(NU_USBF_MS* cb, const CHAR* name, UINT8 interface_number) {
  if (!cb) return NU_USB_INVLD_ARG;
  std::memset(cb, 0, sizeof *cb);
  cb->drvr.dispatch = &kMsDispatch;
  cb->drvr.name = name;
  cb->drvr.interface_number = interface_number;
  return NU_SUCCESS;
}

STATUS NU_USBF_USER_SCSI_Create(NU_USBF_USER_SCSI* cb, const CHAR* name, UINT8 max_luns) {
  if (!cb || max_luns == 0 || max_luns > NU_USBF_SCSI_MAX_LUNS) return NU_USB_INVLD_ARG;
  std::memset(cb, 0, sizeof *cb);
  cb->user.name = name;
  cb->max_luns = max_luns;
  return NU_SUCCESS;
}

STATUS NU_USBF_USER_SCSI_Reg_Media(NU_USBF_USER_SCSI* cb, NU_USBF_SCSI_MEDIA* media) {
  if (!cb || !media || cb->num_media >= cb->max_luns) return NU_USB_INVLD_ARG;
  cb->media[cb->num_media++] = media;
  // A unit may be registered before it is created: it is told of nothing then.
  if (media->dispatch && media->dispatch->Connect) media->dispatch->Connect(media, cb);
  return NU_SUCCESS;
}

// ---- The media layer ------------------------------------------------------------------------

STATUS _NU_USBF_SCSI_MEDIA_Create(NU_USBF_SCSI_MEDIA* cb, const CHAR* name, const UINT8* inquiry,
                                  const UINT8* capacity, const NU_USBF_SCSI_MEDIA_DISPATCH* dispatch) {
  if (!cb || !inquiry || !capacity || !dispatch) return NU_USB_INVLD_ARG;
  cb->dispatch = dispatch;
  cb->name = name;
  std::memcpy(cb->inquiry, inquiry, sizeof cb->inquiry);
  std::memcpy(cb->capacity, capacity, sizeof cb->capacity);
  std::memset(cb->sense, 0, sizeof cb->sense);
  cb->last_command = 0;
  return NU_SUCCESS;
}

UINT32 NU_USBF_SCSI_MEDIA_Last_Block(const NU_USBF_SCSI_MEDIA* cb) { return byteio::be32(cb->capacity); }

VOID NU_USBF_SCSI_MEDIA_Set_Sense(NU_USBF_SCSI_MEDIA* cb, UINT8 key, UINT8 asc, UINT8 ascq) {
  std::memset(cb->sense, 0, sizeof cb->sense);
  if (key == kNoSense && asc == 0) return;
  cb->sense[0] = 0x70;
  cb->sense[2] = key;
  cb->sense[7] = 10;
  cb->sense[12] = asc;
  cb->sense[13] = ascq;
}

STATUS _NU_USBF_SCSI_MEDIA_Delete(VOID* cb) {
  if (!cb) return NU_USB_INVLD_ARG;
  static_cast<NU_USBF_SCSI_MEDIA*>(cb)->dispatch = nullptr;
  return NU_SUCCESS;
}
STATUS _NU_USBF_SCSI_MEDIA_Get_Name(VOID* cb, CHAR* name) {
  const CHAR* n = static_cast<NU_USBF_SCSI_MEDIA*>(cb)->name;
  std::strncpy(name, n ? n : "", 8);
  return NU_SUCCESS;
}
STATUS _NU_USBF_SCSI_MEDIA_Get_Object_Id(VOID* cb, UINT32* id) {
  *id = PTR_TO_U32(cb);
  return NU_SUCCESS;
}
STATUS _NU_USBF_SCSI_MEDIA_Unit_Nothing(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*) { return NU_SUCCESS; }

STATUS _NU_USBF_SCSI_MEDIA_Ready(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**,
                                 UINT32* length) {
  *length = 0;
  return NU_SUCCESS;
}

// The sense is reported once: the command after it starts clean.
STATUS _NU_USBF_SCSI_MEDIA_Sense(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8* cb, UINT16,
                                 UINT8** data, UINT32* length) {
  std::memcpy(m->reply, m->sense, sizeof m->sense);
  if (m->reply[0] == 0) {
    m->reply[0] = 0x70;
    m->reply[7] = 10;
  }
  *data = m->reply;
  *length = cb[4] < 18 ? cb[4] : 18;
  NU_USBF_SCSI_MEDIA_Set_Sense(m, kNoSense, 0, 0);
  return NU_SUCCESS;
}

STATUS _NU_USBF_SCSI_MEDIA_Inquiry(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8* cb, UINT16,
                                   UINT8** data, UINT32* length) {
  if (cb[1] & 0x01) return NU_USB_INVLD_ARG;  // vital product data pages: none
  *data = m->inquiry;
  *length = cb[4] < 36 ? cb[4] : 36;
  return NU_SUCCESS;
}

STATUS _NU_USBF_SCSI_MEDIA_Mode_Sense_6(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8* cb,
                                        UINT16, UINT8** data, UINT32* length) {
  static const UINT8 kHeader[4] = {3, 0, 0, 0};  // no pages, writable, no block descriptor
  std::memcpy(m->reply, kHeader, sizeof kHeader);
  *data = m->reply;
  *length = cb[4] < 4 ? cb[4] : 4;
  return NU_SUCCESS;
}

STATUS _NU_USBF_SCSI_MEDIA_Mode_Sense_10(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8* cb,
                                         UINT16, UINT8** data, UINT32* length) {
  static const UINT8 kHeader[8] = {0, 6, 0, 0, 0, 0, 0, 0};
  std::memcpy(m->reply, kHeader, sizeof kHeader);
  *data = m->reply;
  const UINT32 asked = byteio::be16(cb + 7);
  *length = asked < 8 ? asked : 8;
  return NU_SUCCESS;
}

STATUS _NU_USBF_SCSI_MEDIA_Capacity(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8*, UINT16,
                                    UINT8** data, UINT32* length) {
  *data = m->capacity;
  *length = 8;
  return NU_SUCCESS;
}

STATUS _NU_USBF_SCSI_MEDIA_Verify(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8* cb, UINT16,
                                  UINT8**, UINT32* length) {
  *length = 0;
  if (UINT64{byteio::be32(cb + 2)} + byteio::be16(cb + 7) > UINT64{NU_USBF_SCSI_MEDIA_Last_Block(m)} + 1) {
    NU_USBF_SCSI_MEDIA_Set_Sense(m, kIllegalRequest, 0x21, 0);
    return NU_USB_INVLD_ARG;
  }
  return NU_SUCCESS;
}

STATUS _NU_USBF_SCSI_MEDIA_Unknown_SCSI_Command(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*,
                                                UINT8* cb, UINT16, UINT8** data, UINT32* length) {
  *length = 0;
  switch (cb[0]) {
    case 0x23: {  // READ FORMAT CAPACITIES: one current descriptor, formatted media
      std::memset(m->reply, 0, 12);
      m->reply[3] = 8;
      byteio::put_be32(m->reply + 4, NU_USBF_SCSI_MEDIA_Last_Block(m) + 1);
      m->reply[8] = 0x02;
      m->reply[10] = 0x02;
      *data = m->reply;
      const UINT32 asked = byteio::be16(cb + 7);
      *length = asked < 12 ? asked : 12;
      return NU_SUCCESS;
    }
    case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
    case 0x1B:  // START STOP UNIT
    case 0x35:  // SYNCHRONIZE CACHE(10)
      return NU_SUCCESS;
    default:
      NU_USBF_SCSI_MEDIA_Set_Sense(m, kIllegalRequest, 0x20, 0);  // INVALID COMMAND OPERATION CODE
      return NU_USB_INVLD_ARG;
  }
}

STATUS _NU_USBF_SCSI_MEDIA_Refuse(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI*, UINT8*, UINT16,
                                  UINT8**, UINT32* length) {
  *length = 0;
  NU_USBF_SCSI_MEDIA_Set_Sense(m, kIllegalRequest, 0x20, 0);
  return NU_USB_INVLD_ARG;
}
