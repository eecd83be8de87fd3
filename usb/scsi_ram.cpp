// The logical units' boot records, geometry and hooks.
//
// Block n >= 1 of a unit is sector n - 1 of its volume's partition, wherever the partition
// table put the partition: a card formatted on a PC may carry its own table with the volume
// further in. A run of blocks is checked whole against the unit's end, so a write can never
// spill past /a/ into the system drives behind it, nor past the card's partition.

#include "usb/scsi_ram.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"
#include "base/panic.h"
#include "QNV5/PIL/nand.h"
#include "usb/ums_mtp.h"
#include "SysUtil/byte_stream.h"

UINT8 Nand_MBR[512];
UINT8 TFlash_MBR[512];
UINT32 relative_start[2] = {1, 1};
UINT8 sense_data[18];
SCSI_RAM* scsi_nand_disk = nullptr;
SCSI_RAM* scsi_tflash_disk = nullptr;

namespace {

constexpr UINT32 kBlock = 512;
constexpr INT32 kFlashError = -5;
constexpr t_uint32 kFat16 = 0x16, kFat32 = 0x32;

// A PC boot record: no loader code (no host runs it), but the loader's three text offsets
// where a PC loader keeps them, the disk signature and the boot marker.
struct Template {
  UINT8 bytes[512] = {};
  Template() {
    bytes[437] = 0x2C;
    bytes[438] = 0x44;
    bytes[439] = 0x63;
    bytes[440] = 0x63;
    bytes[441] = 0x9A;
    bytes[442] = 0x6E;
    bytes[443] = 0xA5;
    bytes[510] = 0x55;
    bytes[511] = 0xAA;
  }
};
const Template kTemplate;
bool g_records_made = false;

// The first sector of each unit's partition on its device, and the card unit's size.
UINT32 g_nand_first = 1;
UINT32 g_card_first = 0;
UINT32 g_card_blocks = 0;  // the card unit's blocks past block 0

void make_records() {
  if (g_records_made) return;
  std::memcpy(Nand_MBR, kTemplate.bytes, sizeof Nand_MBR);
  std::memcpy(TFlash_MBR, kTemplate.bytes, sizeof TFlash_MBR);
  g_records_made = true;
}

VOID fill_entry(UINT8* mbr, t_uint32 fs_type, UINT32 first, UINT32 blocks) {
  if (fs_type == kFat16) mbr[450] = 6;
  if (fs_type == kFat32) mbr[450] = 12;
  bytes::PutLe32(mbr + 454, first);
  bytes::PutLe32(mbr + 458, blocks);
}

STATUS create_unit(SCSI_RAM* cb, const NU_USBF_SCSI_MEDIA_DISPATCH* dispatch) {
  std::memset(cb->inquiry, 0, sizeof cb->inquiry);
  cb->inquiry[1] = 0x80;
  cb->inquiry[3] = 1;
  cb->inquiry[4] = 31;
  std::memcpy(cb->inquiry + 8, "DISK", 4);
  bytes::PutBe32(cb->capacity, cb->num_blocks);
  cb->capacity[4] = 0;
  cb->capacity[5] = 0;
  cb->capacity[6] = 2;
  cb->capacity[7] = 0;
  return _NU_USBF_SCSI_MEDIA_Create(&cb->parent, "DISK", cb->inquiry, cb->capacity, dispatch);
}

bool card_missing() {
  if (gTflashInserted == 1) return false;
  Set_Sense_Data(0x70, 2, 0x3A, 0);
  return true;
}

// Blocks [block, block + count) of a unit with `blocks` blocks past block 0, as a byte offset
// on its device; false when any of them lies past the unit's end.
bool place(UINT32 block, UINT32 count, UINT32 blocks, UINT64 device_first, UINT64* offset) {
  if (block < 1 || UINT64{block} + count > UINT64{blocks} + 1) return false;
  const UINT64 at = (device_first + block - 1) * kBlock;
  if (at + UINT64{count} * kBlock > 0xFFFFFFFFull + 1) return false;
  *offset = at;
  return true;
}

STATUS nand_transfer(UINT32 block, UINT8* buffer, UINT32 count, bool write) {
  UINT64 at = 0;
  if (!place(block, count, relative_start[1] - 1, UINT64{QNV5_MMC_FIRST_FLASH_SECTOR} + g_nand_first, &at)) {
    return NU_USB_INVLD_ARG;
  }
  const UINT32 address = static_cast<UINT32>(at);
  INT32 r = write ? Flash_Write_Data(buffer, address, count * kBlock)
                  : Flash_Read_Data(buffer, address, count * kBlock);
  if (r < 0) {
    if (write) DBG_LINE(KUMS, "[UMS W]  Write Fail %d", static_cast<int>(r));
    else DBG_LINE(KUMS, "Read_Fail %d ", static_cast<int>(r));
  }
  if (r == kFlashError) r = NU_USB_INVLD_ARG;
  return r;
}

STATUS card_transfer(UINT32 block, UINT8* buffer, UINT32 count, bool write) {
  UINT64 at = 0;
  if (!place(block, count, g_card_blocks, g_card_first, &at)) return NU_USB_INVLD_ARG;
  const UINT32 address = static_cast<UINT32>(at);
  return write ? MicroSD_Write_Data(buffer, address, count * kBlock)
               : MicroSD_Read_Data(buffer, address, count * kBlock);
}

using Transfer = STATUS (*)(UINT32, UINT8*, UINT32, bool);

// Block 0 is the unit's boot record in RAM: a host's write to it changes the record for the
// rest of the run, never the medium. The blocks that follow it in the same run move as usual,
// and the run answers their status.
STATUS unit_io(UINT8* mbr, Transfer transfer, UINT32 block, UINT8* buffer, UINT32 count, bool write) {
  if (count == 0) return NU_SUCCESS;
  if (block != 0) return transfer(block, buffer, count, write);
  if (write) std::memcpy(mbr, buffer, kBlock);
  else std::memcpy(buffer, mbr, kBlock);
  if (count == 1) return NU_SUCCESS;
  return transfer(1, buffer + kBlock, count - 1, write);
}

NU_USBF_SCSI_CMD_HOOK kit_hook_of(UINT8 op) {
  switch (op) {
    case 0x00: return _NU_USBF_SCSI_MEDIA_Ready;
    case 0x1A: return _NU_USBF_SCSI_MEDIA_Mode_Sense_6;
    case 0x15: case 0x1D: case 0x04: case 0x16: case 0x17: return _NU_USBF_SCSI_MEDIA_Refuse;
    case 0x25: return _NU_USBF_SCSI_MEDIA_Capacity;
    case 0x2F: return _NU_USBF_SCSI_MEDIA_Verify;
    default: return _NU_USBF_SCSI_MEDIA_Unknown_SCSI_Command;
  }
}

STATUS card_command(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI* user, UINT8* cmd, UINT16 len,
                    UINT8** data, UINT32* length) {
  if (gTflashInserted == 1) return kit_hook_of(cmd[0])(m, user, cmd, len, data, length);
  m->last_command = cmd[0];
  *length = 0;
  Set_Sense_Data(0x70, 2, 0x3A, 0);
  return NU_USB_INVLD_ARG;
}

}  // namespace

const NU_USBF_SCSI_MEDIA_DISPATCH scsi_nand_dispatch = {
    _NU_USBF_SCSI_MEDIA_Delete, _NU_USBF_SCSI_MEDIA_Get_Name, _NU_USBF_SCSI_MEDIA_Get_Object_Id,
    _NU_USBF_SCSI_MEDIA_Connect, _NU_USBF_SCSI_MEDIA_Unit_Nothing,
    _NU_USBF_SCSI_MEDIA_Unit_Nothing, _NU_USBF_SCSI_MEDIA_Unit_Nothing,
    _NU_USBF_SCSI_MEDIA_Ready, _NU_USBF_SCSI_MEDIA_Sense, _NU_USBF_SCSI_MEDIA_Inquiry,
    _NU_USBF_SCSI_MEDIA_Mode_Sense_6, _NU_USBF_SCSI_MEDIA_Mode_Sense_10,
    _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse,
    _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse,
    _NU_USBF_SCSI_MEDIA_Capacity, _NU_USBF_SCSI_MEDIA_Verify,
    _NU_USBF_SCSI_MEDIA_Unknown_SCSI_Command, nullptr, scsi_USBNand_read, scsi_USBNand_write,
};

const NU_USBF_SCSI_MEDIA_DISPATCH scsi_ram_dispatch = {
    _NU_USBF_SCSI_MEDIA_Delete, _NU_USBF_SCSI_MEDIA_Get_Name, _NU_USBF_SCSI_MEDIA_Get_Object_Id,
    scsi_ram_connect, _NU_USBF_SCSI_MEDIA_Unit_Nothing,
    _NU_USBF_SCSI_MEDIA_Unit_Nothing, _NU_USBF_SCSI_MEDIA_Unit_Nothing,
    scsi_card_ready, scsi_card_sense, _NU_USBF_SCSI_MEDIA_Inquiry,
    scsi_card_mode_sense_6, _NU_USBF_SCSI_MEDIA_Mode_Sense_10,
    scsi_card_mode_sel_6, _NU_USBF_SCSI_MEDIA_Refuse, scsi_card_snd_diag,
    scsi_card_format, scsi_card_reserve, scsi_card_release,
    scsi_card_capacity, scsi_card_verify,
    scsi_card_command_23, _NU_USBF_SCSI_MEDIA_Unit_Nothing, scsi_USBTFlash_read, scsi_USBTFlash_write,
};

// ---- Preparing the units --------------------------------------------------------------------

STATUS scsi_nand_init(SCSI_RAM* cb) {
  make_records();
  std::memset(Nand_MBR + 446, 0, 32);
  t_pinfo p = {};
  t_statfs s = {};
  if (qnv5_get_partition_info(u"/dev/mmc0", &p) != 0) {
    DBG_LINE(KUMS, "[UMS] /dev/mmc0 partition info failed (%d)", static_cast<int>(qnv5_get_errno()));
  }
  if (qnv5_statfs(u"/a/", &s) != 0) {
    DBG_LINE(KUMS, "[UMS] /a/ statfs failed (%d)", static_cast<int>(qnv5_get_errno()));
  }
  cb->num_blocks = p.dwNumSectors;
  g_nand_first = p.dwStartSector;
  relative_start[0] = 1;
  fill_entry(Nand_MBR, s.f_type, relative_start[0], cb->num_blocks);
  relative_start[1] = relative_start[0] + cb->num_blocks;
  return create_unit(cb, &scsi_nand_dispatch);
}

STATUS scsi_tflash_init(SCSI_RAM* cb) {
  make_records();
  std::memset(TFlash_MBR + 446, 0, 32);
  t_pinfo p = {};
  t_statfs s = {};
  if (qnv5_get_partition_info(u"/dev/sd0", &p) != 0) {
    DBG_LINE(KUMS, "TFlash don't exist");
  } else if (qnv5_statfs(u"/b/", &s) != 0) {
    DBG_LINE(KUMS, "[UMS] /b/ statfs failed (%d)", static_cast<int>(qnv5_get_errno()));
  } else {
    cb->num_blocks = p.dwNumSectors;
    g_card_first = p.dwStartSector;
    fill_entry(TFlash_MBR, s.f_type, 1, cb->num_blocks);
  }
  g_card_blocks = cb->num_blocks;
  return create_unit(cb, &scsi_ram_dispatch);
}

// ---- Blocks -----------------------------------------------------------------------------------

STATUS scsi_USBNand_read(NU_USBF_SCSI_MEDIA*, UINT32 block, UINT8* buffer, UINT32 count) {
  return unit_io(Nand_MBR, nand_transfer, block, buffer, count, false);
}

STATUS scsi_USBNand_write(NU_USBF_SCSI_MEDIA*, UINT32 block, UINT8* buffer, UINT32 count) {
  return unit_io(Nand_MBR, nand_transfer, block, buffer, count, true);
}

STATUS scsi_USBTFlash_read(NU_USBF_SCSI_MEDIA*, UINT32 block, UINT8* buffer, UINT32 count) {
  if (card_missing()) return NU_USB_INVLD_ARG;
  return unit_io(TFlash_MBR, card_transfer, block, buffer, count, false);
}

STATUS scsi_USBTFlash_write(NU_USBF_SCSI_MEDIA*, UINT32 block, UINT8* buffer, UINT32 count) {
  if (card_missing()) return NU_USB_INVLD_ARG;
  return unit_io(TFlash_MBR, card_transfer, block, buffer, count, true);
}

// ---- The card's sense and command hooks ---------------------------------------------------------

VOID Set_Sense_Data(UINT8 response, UINT8 key, UINT8 asc, UINT8 ascq) {
  std::memset(sense_data, 0, sizeof sense_data);
  sense_data[0] = response;
  sense_data[2] = key;
  sense_data[7] = 10;
  sense_data[12] = asc;
  sense_data[13] = ascq;
}

// Without a card the host learns that the medium is gone; with one it gets the media layer's
// sense of its last command, so that a card put back does not go on reporting its absence.
STATUS scsi_card_sense(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI* user, UINT8* cmd, UINT16 len,
                       UINT8** data, UINT32* length) {
  if (gTflashInserted == 1) return _NU_USBF_SCSI_MEDIA_Sense(m, user, cmd, len, data, length);
  m->last_command = cmd[0];
  *data = sense_data;
  *length = 18;
  return NU_SUCCESS;
}

#define CARD_HOOK(name)                                                                     \
  STATUS name(NU_USBF_SCSI_MEDIA* m, NU_USBF_USER_SCSI* u, UINT8* c, UINT16 l, UINT8** d, \
              UINT32* n) {                                                                  \
    return card_command(m, u, c, l, d, n);                                                  \
  }
CARD_HOOK(scsi_card_ready)
CARD_HOOK(scsi_card_mode_sense_6)
CARD_HOOK(scsi_card_mode_sel_6)
CARD_HOOK(scsi_card_snd_diag)
CARD_HOOK(scsi_card_format)
CARD_HOOK(scsi_card_reserve)
CARD_HOOK(scsi_card_release)
CARD_HOOK(scsi_card_capacity)
CARD_HOOK(scsi_card_verify)
CARD_HOOK(scsi_card_command_23)
#undef CARD_HOOK

STATUS scsi_ram_connect(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*) { return NU_SUCCESS; }

STATUS _NU_USBF_SCSI_MEDIA_Connect(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*) {
  DBG_LINE(KUMS, "NU_USBF_SCSI_MEDIA_Connect ");
  UNSIGNED event = EV_USB_UMS_CONN_SUCCESS;
  const STATUS st = NU_Send_To_Queue(&UMS_MTP_Queue, &event, 1, NU_SUSPEND);
  ASSERT(st == NU_SUCCESS);
  return NU_SUCCESS;
}
