// The controller's place on the board: session attach, the interrupt path into T_UMSINT, the
// cable line, module power, charge notices and test modes.

#include "usb/usb_int.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/panic.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "base/dm340_regs.h"
#include "drivers/UTIL/interrupt.h"
#include "drivers/video/tvout.h"
#include "usb/ums_mtp.h"
#include "platform/dm340/bus.h"

UINT32 UMSVector = 0;
UINT32 m_UsbCharge_Checkduplication = 0;
NU_USBF_DM340* dm340_fc = nullptr;
NU_USB_DM340_HWENV* dm340_env = nullptr;
tHISRInfo gUMSHisrInfo;
tHISRInfo gUSBLisrInfo;
tHISRInfo gUSBDetHisrInfo;

// The USB 2.0 high-speed test packet (test mode 4), without its PID and CRC.
const UINT8 USBtestPattern[53] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                    // JKJKJKJK x 9
    0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,                          // JJKKJJKK x 8
    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,                          // JJJJKKKK x 8
    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // J x 7, K x 8...
    0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD,                                // JJJJJJJK x 8
    0xFC, 0x7E, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0x7E,                    // JKKKKKKK x 10, JK
};

namespace {

constexpr UINT32 kUmsIntEvent = 0x1;
constexpr UINT8 CLKC_MOD2_USB = 1 << 6;
constexpr UINT16 CLKC_SEL0_USB = 1 << 14;
constexpr UINT16 kDisconnectFlag = 0x20;
constexpr UINT16 CSR0_TXPKTRDY = 0x02;

// The mass-storage session's records, taken from "UMS_MemPool" by the first session.
NU_USBF_DM340* g_ums_fc = nullptr;
NU_USB_DM340_HWENV* g_ums_env = nullptr;
NU_MEMORY_POOL* g_ums_pool = nullptr;
VOID* g_ums_pool_kernel = nullptr;  // which creation of the pool they came from

bool is_ums_pool(NU_MEMORY_POOL* pool) {
  return std::strncmp(pool->dm_name, "UMS_MemPool", NU_MAX_NAME) == 0;
}

// 1 for the charge notice, 0 for the discharge notice; the link drops it if it is down.
VOID send_charge_notice(UINT8 charge) {
  UINT8 message[6];
  const UINT32 main = IPC_SEND_CMD_SYS_CONTROL;
  std::memcpy(message, &main, 4);
  message[4] = IPC_SEND_SUB_CMD_USB_CHARGE;
  message[5] = charge;
  CSendMessage(message, sizeof message);
}

NU_USBF_HW* controller_of_vector(INT vector) {
  if (!nu_usbf) return nullptr;
  for (UINT8 i = 0; i < nu_usbf->num_irq_entries; ++i) {
    if (nu_usbf->irq_table[i].vector == vector) return nu_usbf->irq_table[i].hw;
  }
  return nullptr;
}

bool tv_output_set() { return is_TV_In || gTVoutSet != 0; }

VOID usb_clocks_on() {
  REG16(CLKC_MOD2) &= static_cast<UINT16>(~CLKC_MOD2_USB);
  REG16(CLKC_SEL0) &= static_cast<UINT16>(~CLKC_SEL0_USB);
  REG16(CLKC_MOD2) |= CLKC_MOD2_USB;
  REG16(CLKC_LPCTL1) = 0;
}

STATUS hwenv_initialize(NU_USB_HWENV* env, UINT32) {
  reinterpret_cast<NU_USB_DM340_HWENV*>(env)->con_disc_count = 0;
  return NU_SUCCESS;
}
STATUS hwenv_nothing(NU_USB_HWENV*) { return NU_SUCCESS; }
VOID hwenv_buffer(NU_USB_HWENV*, VOID*, UINT32) {}
UINT32 hwenv_read32(NU_USB_HWENV*, UINT32 a) { return *U32_TO_PTR(volatile UINT32*, a); }
VOID hwenv_write32(NU_USB_HWENV*, UINT32 a, UINT32 v) { *U32_TO_PTR(volatile UINT32*, a) = v; }
UINT16 hwenv_read16(NU_USB_HWENV*, UINT32 a) { return *U32_TO_PTR(volatile UINT16*, a); }
VOID hwenv_write16(NU_USB_HWENV*, UINT32 a, UINT16 v) { *U32_TO_PTR(volatile UINT16*, a) = v; }

const NU_USBF_HOOKS kHooks = {USBF_HW_Register_LISR, USBF_HW_Deregister_LISR,
                              usbf_process_class_specific, usbf_get_configuration};

}  // namespace

const NU_USB_HWENV_DISPATCH usb_dm340_hwenv_dispatch = {
    hwenv_initialize,
    hwenv_nothing,
    hwenv_nothing,
    hwenv_nothing,
    hwenv_buffer,
    hwenv_buffer,
    hwenv_read32,
    hwenv_write32,
    hwenv_read16,
    hwenv_write16,
    _NU_USB_HWENV_Read8,
    _NU_USB_HWENV_Write8,
    _NU_USB_HWENV_Cpu_To_Bus_Addr_Space,
    _NU_USB_HWENV_Bus_To_Cpu_Addr_Space,
    _NU_USB_HWENV_Install_ISR,
    _NU_USB_HWENV_Deinstall_ISR,
    _NU_USB_HWENV_Delete,
};

STATUS NU_USB_DM340_HWENV_Create(NU_USB_DM340_HWENV* cb, NU_MEMORY_POOL* pool) {
  if (!cb) return NU_USB_INVLD_ARG;
  cb->con_disc_count = 0;
  return _NU_USB_HWENV_Create(&cb->parent, pool, &usb_dm340_hwenv_dispatch);
}

// ---- Attaching a controller to a session ----------------------------------------------------

STATUS function_demo_add_hw(NU_USBF_STACK* cb, NU_USB_DEVICE* device, NU_MEMORY_POOL* mem_pool) {
  NU_USBF_Set_Hooks(&kHooks);
  STATUS st;
  // "UMS_MemPool" lives for the whole run and every mass-storage session needs the same two
  // records: taking new ones each time would drain it.
  if (is_ums_pool(mem_pool) && g_ums_pool == mem_pool && g_ums_pool_kernel == mem_pool->dm_kernel &&
      g_ums_fc && g_ums_env) {
    dm340_fc = g_ums_fc;
    dm340_env = g_ums_env;
  } else {
    VOID* fc = nullptr;
    VOID* env = nullptr;
    st = NU_Allocate_Memory(mem_pool, &fc, sizeof(NU_USBF_DM340), NU_SUSPEND);
    if (st != NU_SUCCESS) return st;
    st = NU_Allocate_Memory(mem_pool, &env, sizeof(NU_USB_DM340_HWENV), NU_SUSPEND);
    if (st != NU_SUCCESS) {
      NU_Deallocate_Memory(fc);
      return st;
    }
    dm340_fc = static_cast<NU_USBF_DM340*>(fc);
    dm340_env = static_cast<NU_USB_DM340_HWENV*>(env);
    if (is_ums_pool(mem_pool)) {
      g_ums_fc = dm340_fc;
      g_ums_env = dm340_env;
      g_ums_pool = mem_pool;
      g_ums_pool_kernel = mem_pool->dm_kernel;
    }
  }
  st = NU_USB_DM340_HWENV_Create(dm340_env, mem_pool);
  if (st != NU_SUCCESS) return st;
  st = NU_USBF_DM340_Create(dm340_fc, "DM340_F", &dm340_env->parent, DM340_USB_START_ADDR,
                            DM340_USB_INT_VEC);
  if (st != NU_SUCCESS) return st;
  st = NU_USB_STACK_Add_Hw(cb, &dm340_fc->parent);
  if (st != NU_SUCCESS) return st;
  st = NU_USB_DEVICE_Set_Hw(device, &dm340_fc->parent);
  if (st != NU_SUCCESS) return st;
  return NU_USBF_STACK_Attach_Device(cb, device);
}

// ---- Interrupt registration -----------------------------------------------------------------

STATUS USBF_HW_Register_LISR(NU_USBF_HW* fc, INT vector_num) {
  if (!nu_usbf) return NU_USB_INVLD_ARG;
  if (nu_usbf->num_irq_entries >= NU_USBF_MAX_IRQ_ENTRIES) return NU_USB_MAX_EXCEEDED;
  if (!controller_of_vector(vector_num)) {
    const STATUS st = fc->hwenv ? NU_USB_HWENV_Install_ISR(fc->hwenv, vector_num, usbf_lisr)
                                : _NU_USB_HWENV_Install_ISR(nullptr, vector_num, usbf_lisr);
    if (st != NU_SUCCESS) return st;
  }
  nu_usbf->irq_table[nu_usbf->num_irq_entries++] = {fc, vector_num};
  return NU_SUCCESS;
}

STATUS USBF_HW_Deregister_LISR(NU_USBF_HW* fc, INT vector_num) {
  if (!nu_usbf) return NU_NOT_REGISTERED;
  UINT8 n = nu_usbf->num_irq_entries;
  UINT8 i = 0;
  while (i < n && !(nu_usbf->irq_table[i].vector == vector_num && nu_usbf->irq_table[i].hw == fc)) {
    ++i;
  }
  if (i == n) return NU_NOT_REGISTERED;
  nu_usbf->irq_table[i] = nu_usbf->irq_table[n - 1];
  nu_usbf->num_irq_entries = --n;
  if (controller_of_vector(vector_num)) return NU_SUCCESS;
  return fc->hwenv ? NU_USB_HWENV_Deinstall_ISR(fc->hwenv, vector_num)
                   : _NU_USB_HWENV_Deinstall_ISR(nullptr, vector_num);
}

// ---- The interrupt path ---------------------------------------------------------------------

VOID usbf_lisr(INT vector) {
  UMSVector = static_cast<UINT32>(vector);
  const STATUS st = NU_Activate_HISR(&gUMSHisrInfo.hHandle);
  if (st != NU_SUCCESS) ReportPanic(st);
}

VOID UMS_usbf_hisr(VOID) {
  const STATUS st = NU_Set_Events(&GetSysInfoPtr(T_UMSINT)->evGrp, kUmsIntEvent, NU_OR);
  if (st != NU_SUCCESS) ReportPanic(st);
}

VOID UMS_HISR(VOID) {
  NU_USBF_HW* hw = controller_of_vector(static_cast<INT>(UMSVector));
  if (!hw) return;
  if (UMSVector == DM340_USB_INT_VEC) NU_USB_HW_ISR(hw);
  NU_USB_HW_Enable_Interrupts(hw);
}

VOID UMSINT_task(UNSIGNED, VOID*) {
  DBG_LINE(KCOMMON, "[UMSINT] UMSINT_task!");
  NU_EVENT_GROUP* group = &GetSysInfoPtr(T_UMSINT)->evGrp;
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(group, kUmsIntEvent, NU_OR_CONSUME, &got, NU_SUSPEND) == NU_SUCCESS) {
      UMS_HISR();
    }
  }
}

bool UMS_Create_Hisr(UINT8 priority) {
  SetHisrInfo(&gUMSHisrInfo, UMS_usbf_hisr, "UMSHISR", priority, UMS_HISR_STACK);
  return CreateHisr(&gUMSHisrInfo);
}

VOID UMS_Delete_Hisrs(VOID) {
  DM320_Interrupt_Disable(eDM320_Interrupt_GIO7);
  for (tHISRInfo* info : {&gUMSHisrInfo, &gUSBLisrInfo, &gUSBDetHisrInfo}) {
    if (info->bCreated) ThePlatform.DeleteHisr(info);
  }
}

// ---- Cable detection ------------------------------------------------------------------------

VOID NU_USB_DM340_Detect_Setup(VOID) {
  DM320_Interrupt_RegisterLISR(eDM320_Interrupt_GIO7, NU_USB_DM340_GIO7_isr);
  DM320_Interrupt_Enable(eDM320_Interrupt_GIO7);
  REG16(GIO_INV0) |= 1u << DM340_GIO_USB_DET;
  REG16(GIO_IRQEDGE) &= static_cast<UINT16>(~(1u << DM340_GIO_USB_DET));
  REG16(GIO_IRQPORT) |= 1u << DM340_GIO_USB_DET;
  if (!gUSBLisrInfo.bCreated) {
    SetHisrInfo(&gUSBLisrInfo, NU_USB_DM340_GIO7_Hisr, "USBLISR", 1, 1024);
    CreateHisr(&gUSBLisrInfo);
  }
  if (!gUSBDetHisrInfo.bCreated) {
    SetHisrInfo(&gUSBDetHisrInfo, NU_USB_DM340_USBDetect_Hisr, "USBDETHISR", 1, 1024);
    CreateHisr(&gUSBDetHisrInfo);
  }
}

VOID NU_USB_DM340_Activate_Detect(VOID) {
  if (gUSBDetHisrInfo.bCreated) NU_Activate_HISR(&gUSBDetHisrInfo.hHandle);
}

VOID NU_USB_DM340_GIO7_isr(INT) {
  if (gUSBLisrInfo.bCreated) NU_Activate_HISR(&gUSBLisrInfo.hHandle);
}

VOID NU_USB_DM340_GIO7_Hisr(VOID) {
  NU_USBF_DM340* cb = reinterpret_cast<NU_USBF_DM340*>(controller_of_vector(DM340_USB_INT_VEC));
  if (!cb) return;
  cb->dm340_intrusb_state &= static_cast<UINT16>(~kDisconnectFlag);
  if (NU_USBF_STACK_Notify(cb->parent.stack, &cb->parent, USBF_EVENT_DISCONNECT) != NU_SUCCESS) {
    return;
  }
  cb->reset_received = 0;
  cb->dev_connected = 0;
  cb->suspended = 0;
  USB_CABLE_CONNECTED = 0;
  UNSIGNED event = EV_USB_CABLE_DISCONNECTED;
  const STATUS st = NU_Send_To_Queue(&UMS_MTP_Queue, &event, 1, NU_NO_SUSPEND);
  ASSERT(st == NU_SUCCESS);
}

VOID NU_USB_DM340_USBDetect_Hisr(VOID) { USB_CABLE_CONNECTED = 1; }

// ---- Module power ---------------------------------------------------------------------------

// GIO 34 is also the TV output's enable on this board: while the TV output is set it stays
// the TV-out driver's, or ending a session would switch a running TV picture off.
VOID NU_USB_Turn_On(VOID) {
  if (!tv_output_set()) {
    DM340_GIO_SetMode(DM340_GIO_TV_ON, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM340_GIO_BitSet(DM340_GIO_TV_ON);
  }
  usb_clocks_on();
  REG8(USB_INDEX) = 0;
  REG16(USB_USBCNTL) |= 0x2;
  REG16(USB_USBCNTL) |= 0x8;
  DBG_LINE(KCOMMON, "[USB] USB Module Turned ON");
}

VOID NU_USB_Turn_Off(VOID) {
  REG8(USB_INDEX) = 0;
  REG16(USB_USBCNTL) &= static_cast<UINT16>(~0x2);
  REG16(USB_USBCNTL) &= static_cast<UINT16>(~0x8);
  REG16(CLKC_MOD2) &= static_cast<UINT16>(~CLKC_MOD2_USB);
  if (!tv_output_set()) DM340_GIO_BitClear(DM340_GIO_TV_ON);
  DBG_LINE(KCOMMON, "[USB] USB Module Turned OFF");
}

VOID DM340_GIO_SetMode(USHORT aPortNumber, UINT8 aMode) {
  DM320_GIO_SetMode(aPortNumber, static_cast<DM320_GIO_Mode>(aMode));
}
VOID DM340_GIO_BitSet(USHORT aPortNumber) { DM320_GIO_BitSet(aPortNumber); }
VOID DM340_GIO_BitClear(USHORT aPortNumber) { DM320_GIO_BitClear(aPortNumber); }

// ---- Charge notices and test modes ----------------------------------------------------------

VOID usbf_dm340_ep0_charge_step(NU_USBF_DM340* cb) {
  const UINT8 mode = cb->parent.test_mode;
  if (mode >= 1 && mode <= 4) {
    DBG_LINE(KCOMMON, "TestMode]send Dischargemode_IPC to CP ");
    send_charge_notice(0);
    test_Packet(mode);
    m_UsbCharge_Checkduplication = 0;
    cb->parent.test_mode = 0;
    return;
  }
  if (m_UsbCharge_Checkduplication != 1) {
    DBG_LINE(KCOMMON, "send Chargemode_IPC to CP ");
    send_charge_notice(1);
    m_UsbCharge_Checkduplication = 1;
  }
}

VOID test_Packet(UINT8 Selector) {
  REG8(USB_TESTMODE) = 0;
  for (UINT8 b : USBtestPattern) REG8(USB_FIFO0) = b;
  REG8(USB_INDEX) = 0;
  REG8(USB_CSR0) = static_cast<UINT8>(REG8(USB_CSR0).read() | CSR0_TXPKTRDY);
  UINT8 bit = Selector;
  if (Selector == 3) bit = 0;
  if (Selector == 4) bit = 3;
  REG8(USB_TESTMODE) = bit < 8 ? static_cast<UINT8>(1u << bit) : 0;
}

STATUS usbf_process_class_specific(NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                                   NU_USB_SETUP_PKT* setup) {
  const UINT8 recipient = setup->bmRequestType & 0x0F;
  NU_USB_DRVR* drvr = nullptr;
  STATUS st;
  if (recipient == 1 || recipient == 2) {
    st = usbf_find_driver(stack, recipient, setup->wIndex & 0xFF, &drvr);
  } else if (recipient == 0 && setup->bRequest == 0x6F) {
    NU_USB_SETUP_PKT config = {0x00, USB_SET_CONFIGURATION, 1, 0, 0};
    st = usbf_set_configuration(stack, device, &config);
    if (st == NU_SUCCESS) st = usbf_find_driver(stack, 1, 0, &drvr);
  } else {
    st = NU_USB_INVLD_ARG;
  }
  if (m_UsbCharge_Checkduplication == 0) {
    DBG_LINE(KCOMMON, "Measure_Config]send Chargemode_IPC to CP ");
    send_charge_notice(1);
  }
  if (st == NU_SUCCESS && drvr) st = NU_USBF_DRVR_New_Setup(drvr, stack, device, setup);
  m_UsbCharge_Checkduplication = 1;
  return st;
}

STATUS usbf_get_configuration(NU_USBF_STACK*, NU_USB_DEVICE* device, UINT8* value) {
  m_UsbCharge_Checkduplication = 0;
  if (device->active_config != 0) {
    DBG_LINE(KCOMMON, "Measure_UnConfig]send Dischargemode_IPC to CP ");
    send_charge_notice(0);
    *value = device->active_config;
  } else {
    *value = 0;
  }
  return NU_SUCCESS;
}
