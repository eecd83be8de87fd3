// What ties the USB controller driver to the board and to the rest of the phone: attaching a
// controller to a session's stack, the interrupt path from the controller to the task
// T_UMSINT, cable detection on GIO 7, the module's power and clocks, the charge notices to the
// modem side, the USB 2.0 test modes, and the hardware environment the stack expects.
//
// All controller work runs in T_UMSINT: the low-level handler only records the vector and
// activates "UMSHISR", which only sets the task's event bit.

#pragma once

#include "base/platform.h"
#include "base/types.h"
#include "platform/usbstack/nu_usbf.h"
#include "usb/usbf_dm340.h"

typedef struct {
  NU_USB_HWENV parent;
  UINT8 con_disc_count;
} NU_USB_DM340_HWENV;

extern UINT32 UMSVector;
extern UINT32 m_UsbCharge_Checkduplication;
extern NU_USBF_DM340* dm340_fc;
extern NU_USB_DM340_HWENV* dm340_env;
extern const UINT8 USBtestPattern[53];
extern const NU_USB_HWENV_DISPATCH usb_dm340_hwenv_dispatch;

// The session's interrupt routines: "UMSHISR" from a session's build to its teardown,
// "USBLISR" and "USBDETHISR" from the controller's initialisation to the teardown.
extern tHISRInfo gUMSHisrInfo;
extern tHISRInfo gUSBLisrInfo;
extern tHISRInfo gUSBDetHisrInfo;

inline constexpr UINT32 UMS_HISR_STACK = 1024;
inline constexpr UINT8 UMS_HISR_PRIORITY_UMS = 1;
inline constexpr UINT8 UMS_HISR_PRIORITY_MTP = 2;

// Attaches the controller to a session's stack, presenting `device`; the first failing step's
// status. The records come from `mem_pool`; those taken from "UMS_MemPool", which lives for
// the whole run, are taken once and reused by every later mass-storage session.
STATUS function_demo_add_hw(NU_USBF_STACK* cb, NU_USB_DEVICE* device, NU_MEMORY_POOL* mem_pool);

// The stack's hooks, installed by function_demo_add_hw.
STATUS USBF_HW_Register_LISR(NU_USBF_HW* fc, INT vector_num);
STATUS USBF_HW_Deregister_LISR(NU_USBF_HW* fc, INT vector_num);
STATUS usbf_process_class_specific(NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                                   NU_USB_SETUP_PKT* setup);
STATUS usbf_get_configuration(NU_USBF_STACK* stack, NU_USB_DEVICE* device, UINT8* value);

// The interrupt path.
VOID usbf_lisr(INT vector);
VOID UMS_usbf_hisr(VOID);
VOID UMSINT_task(UNSIGNED argc, VOID* argv);
VOID UMS_HISR(VOID);
// Fills and creates "UMSHISR" with the session's priority; deletes the session's routines.
bool UMS_Create_Hisr(UINT8 priority);
VOID UMS_Delete_Hisrs(VOID);

// Cable detection.
VOID NU_USB_DM340_Detect_Setup(VOID);   // the controller's initialisation, last step
VOID NU_USB_DM340_Activate_Detect(VOID);  // the first bus reset of a connection
VOID NU_USB_DM340_GIO7_isr(INT vector);
VOID NU_USB_DM340_GIO7_Hisr(VOID);
VOID NU_USB_DM340_USBDetect_Hisr(VOID);

VOID NU_USB_Turn_On(VOID);
VOID NU_USB_Turn_Off(VOID);

// The test-mode and charge step of every endpoint 0 interrupt.
VOID usbf_dm340_ep0_charge_step(NU_USBF_DM340* cb);
VOID test_Packet(UINT8 Selector);

// GPIO operations for the board lines (the GPIO driver's).
VOID DM340_GIO_SetMode(USHORT aPortNumber, UINT8 aMode);
VOID DM340_GIO_BitSet(USHORT aPortNumber);
VOID DM340_GIO_BitClear(USHORT aPortNumber);

STATUS NU_USB_DM340_HWENV_Create(NU_USB_DM340_HWENV* cb, NU_MEMORY_POOL* pool);
