// The USB function stack's core as the firmware calls it: the function layer and its
// interrupt table, the stack object that owns one controller and one device, the hardware
// object base that a controller driver derives from (its dispatch table), the hardware
// environment, transfer requests (IRPs), class drivers and their users, and the standard
// requests of endpoint 0.
//
// A controller driver reports what happens on the bus through the NU_USBF_STACK_ calls
// (Notify, Speed_Change, New_Setup, New_Transfer); the stack answers a setup packet by
// submitting the data stage's IRP on endpoint 0, or by returning without one for a request
// with no data stage, or with an error, which the driver turns into a stall.
//
// The firmware installs three things the stack calls back (NU_USBF_Set_Hooks): the
// registration of the controller's interrupt vectors, its own processing of class requests,
// and its answer to GET_CONFIGURATION.

#pragma once

#include <cstdint>

#include "platform/nucleus/nucleus.h"

// The kit's fixed-width names (the same types wherever else they are declared).
typedef uint8_t UINT8;
typedef uint16_t UINT16;
typedef uint32_t UINT32;
typedef uint64_t UINT64;

// ---- Status codes --------------------------------------------------------------------------
inline constexpr STATUS NU_USB_INVLD_ARG = -3804;
inline constexpr STATUS NU_USB_DATA_OVERRUN = -3822;
inline constexpr STATUS NU_USB_DATA_UNDERRUN = -3823;
inline constexpr STATUS NU_USB_IRP_CANCELLED = -3828;
inline constexpr STATUS NU_USB_MAX_EXCEEDED = -3831;

// IRP flags.
inline constexpr UINT32 USB_SHORT_NOT_OK = 0x1;
inline constexpr UINT32 USB_ZERO_PACKET = 0x4;

inline constexpr UINT8 USB_SPEED_UNKNOWN = 0;
inline constexpr UINT8 USB_SPEED_LOW = 1;
inline constexpr UINT8 USB_SPEED_FULL = 2;
inline constexpr UINT8 USB_SPEED_HIGH = 3;

// Bus events a controller driver reports.
inline constexpr UINT32 USBF_EVENT_RESET = 2;
inline constexpr UINT32 USBF_EVENT_SUSPEND = 3;
inline constexpr UINT32 USBF_EVENT_RESUME = 4;
inline constexpr UINT32 USBF_EVENT_CONNECT = 5;
inline constexpr UINT32 USBF_EVENT_DISCONNECT = 6;
// Told to the driver of an endpoint whose halt the host has just cleared.
inline constexpr UINT32 USBF_EVENT_HALT_CLEARED = 0x100;

// Standard requests and descriptor types.
inline constexpr UINT8 USB_GET_STATUS = 0, USB_CLEAR_FEATURE = 1, USB_SET_FEATURE = 3,
                       USB_SET_ADDRESS = 5, USB_GET_DESCRIPTOR = 6, USB_SET_DESCRIPTOR = 7,
                       USB_GET_CONFIGURATION = 8, USB_SET_CONFIGURATION = 9,
                       USB_GET_INTERFACE = 10, USB_SET_INTERFACE = 11;
inline constexpr UINT8 USB_DT_DEVICE = 1, USB_DT_CONFIG = 2, USB_DT_STRING = 3,
                       USB_DT_INTERFACE = 4, USB_DT_ENDPOINT = 5, USB_DT_QUALIFIER = 6,
                       USB_DT_OTHER_SPEED = 7;

struct NU_USBF_HW;
struct NU_USBF_STACK;
struct NU_USB_DEVICE;
struct NU_USB_DRVR;
struct NU_USB_IRP;
struct NU_USB_HWENV;

// The 16-bit fields in host order.
struct NU_USB_SETUP_PKT {
  UINT8 bmRequestType;
  UINT8 bRequest;
  UINT16 wValue;
  UINT16 wIndex;
  UINT16 wLength;
};

// One endpoint of the device as a class driver holds it.
struct NU_USB_PIPE {
  NU_USBF_HW* hw;
  NU_USB_DEVICE* device;
  UINT8 bEndpointAddress;  // bit 7 IN
  UINT8 bmAttributes;
  UINT16 wMaxPacketSize;
  NU_USB_DRVR* driver;     // the class driver whose interface holds it
  BOOLEAN open;
};

typedef VOID (*NU_USB_IRP_CALLBACK)(NU_USB_PIPE* pipe, NU_USB_IRP* irp);

struct NU_USB_IRP {
  UINT8* buffer;
  UINT32 length;
  UINT32 actual_length;
  STATUS status;
  UINT32 flags;
  NU_USB_IRP_CALLBACK callback;
  VOID* callback_data;
  NU_USB_PIPE* pipe;
};

STATUS NU_USB_IRP_Create(NU_USB_IRP* irp, UINT32 length, UINT8* buffer, UINT32 flags,
                         NU_USB_IRP_CALLBACK callback, VOID* callback_data);
// NU_USB_INVLD_ARG when the IRP has no callback.
STATUS NU_USB_IRP_Get_Callback(NU_USB_IRP* irp, NU_USB_IRP_CALLBACK* callback);
// Hands the IRP to the pipe's controller.
STATUS NU_USB_PIPE_Submit_IRP(NU_USB_PIPE* pipe, NU_USB_IRP* irp);
STATUS NU_USB_PIPE_Flush(NU_USB_PIPE* pipe);
STATUS NU_USB_PIPE_Stall(NU_USB_PIPE* pipe);
STATUS NU_USB_PIPE_Unstall(NU_USB_PIPE* pipe);

// ---- Hardware environment -----------------------------------------------------------------
struct NU_USB_HWENV_DISPATCH {
  STATUS (*Initialize)(NU_USB_HWENV* env, UINT32 base_address);
  STATUS (*Uninitialize)(NU_USB_HWENV* env);
  STATUS (*Enable_Interrupt)(NU_USB_HWENV* env);
  STATUS (*Disable_Interrupt)(NU_USB_HWENV* env);
  VOID (*Normalize_Buffer)(NU_USB_HWENV* env, VOID* buffer, UINT32 length);
  VOID (*Tx_Done)(NU_USB_HWENV* env, VOID* buffer, UINT32 length);
  UINT32 (*Read32)(NU_USB_HWENV* env, UINT32 address);
  VOID (*Write32)(NU_USB_HWENV* env, UINT32 address, UINT32 value);
  UINT16 (*Read16)(NU_USB_HWENV* env, UINT32 address);
  VOID (*Write16)(NU_USB_HWENV* env, UINT32 address, UINT16 value);
  UINT8 (*Read8)(NU_USB_HWENV* env, UINT32 address);
  VOID (*Write8)(NU_USB_HWENV* env, UINT32 address, UINT8 value);
  UINT32 (*Cpu_To_Bus_Addr_Space)(NU_USB_HWENV* env, UINT32 address);
  UINT32 (*Bus_To_Cpu_Addr_Space)(NU_USB_HWENV* env, UINT32 address);
  STATUS (*Install_ISR)(NU_USB_HWENV* env, INT vector, VOID (*lisr)(INT));
  STATUS (*Deinstall_ISR)(NU_USB_HWENV* env, INT vector);
  STATUS (*Delete)(NU_USB_HWENV* env);
};

struct NU_USB_HWENV {
  const NU_USB_HWENV_DISPATCH* dispatch;
  NU_MEMORY_POOL* pool;
  UINT32 base_address;
};

STATUS _NU_USB_HWENV_Create(NU_USB_HWENV* env, NU_MEMORY_POOL* pool,
                            const NU_USB_HWENV_DISPATCH* dispatch);
// The generic slots a board's environment may point at.
UINT8 _NU_USB_HWENV_Read8(NU_USB_HWENV* env, UINT32 address);
VOID _NU_USB_HWENV_Write8(NU_USB_HWENV* env, UINT32 address, UINT8 value);
UINT32 _NU_USB_HWENV_Cpu_To_Bus_Addr_Space(NU_USB_HWENV* env, UINT32 address);
UINT32 _NU_USB_HWENV_Bus_To_Cpu_Addr_Space(NU_USB_HWENV* env, UINT32 address);
STATUS _NU_USB_HWENV_Install_ISR(NU_USB_HWENV* env, INT vector, VOID (*lisr)(INT));
STATUS _NU_USB_HWENV_Deinstall_ISR(NU_USB_HWENV* env, INT vector);
STATUS _NU_USB_HWENV_Delete(NU_USB_HWENV* env);

STATUS NU_USB_HWENV_Initialize(NU_USB_HWENV* env, UINT32 base_address);
STATUS NU_USB_HWENV_Uninitialize(NU_USB_HWENV* env);
STATUS NU_USB_HWENV_Enable_Interrupt(NU_USB_HWENV* env);
STATUS NU_USB_HWENV_Disable_Interrupt(NU_USB_HWENV* env);
STATUS NU_USB_HWENV_Install_ISR(NU_USB_HWENV* env, INT vector, VOID (*lisr)(INT));
STATUS NU_USB_HWENV_Deinstall_ISR(NU_USB_HWENV* env, INT vector);

// ---- Hardware object (a controller) -------------------------------------------------------
struct NU_USBF_HW_DISPATCH {
  STATUS (*Delete)(VOID* cb);
  STATUS (*Get_Name)(VOID* cb, CHAR* name);
  STATUS (*Get_Object_Id)(VOID* cb, UINT32* id);
  STATUS (*Initialize)(NU_USBF_HW* cb, NU_USBF_STACK* stack);
  STATUS (*Uninitialize)(NU_USBF_HW* cb);
  STATUS (*ISR)(NU_USBF_HW* cb);
  STATUS (*Submit_Irp)(NU_USBF_HW* cb, NU_USB_IRP* irp, UINT8 function_address,
                       UINT8 bEndpointAddress);
  STATUS (*Flush_Pipe)(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress);
  STATUS (*Enable_Int)(NU_USBF_HW* cb);
  STATUS (*Disable_Int)(NU_USBF_HW* cb);
  STATUS (*Open_Pipe)(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress,
                      UINT8 bmAttributes, UINT8 speed, UINT16 wMaxPacketSize, UINT32 interval,
                      UINT32 load);
  STATUS (*Close_Pipe)(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress);
  STATUS (*Modify_Pipe)(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress,
                        UINT8 bmAttributes, UINT8 speed, UINT16 wMaxPacketSize, UINT32 interval,
                        UINT32 load);
  VOID* Get_Role;
  VOID* Start_Session;
  VOID* End_Session;
  VOID* Notify_Role_Switch;
  VOID* Test_Mode;
  STATUS (*Set_Address)(NU_USBF_HW* cb, UINT8 address);
  STATUS (*Get_Status)(NU_USBF_HW* cb, UINT16* status);
  STATUS (*Get_Endp_Status)(NU_USBF_HW* cb, UINT8 bEndpointAddress, UINT16* status);
  STATUS (*Stall_Endp)(NU_USBF_HW* cb, UINT8 bEndpointAddress);
  STATUS (*Unstall_Endp)(NU_USBF_HW* cb, UINT8 bEndpointAddress);
  VOID* Start_HNP;
};

inline constexpr UINT8 NU_USBF_HW_MAX_IRQ = 2;

struct NU_USBF_HW {
  const NU_USBF_HW_DISPATCH* dispatch;
  const CHAR* name;
  UINT32 capability;
  UINT8 speed;
  UINT32 base_address;
  UINT8 num_irq;
  INT irq[NU_USBF_HW_MAX_IRQ];
  NU_USB_HWENV* hwenv;
  NU_USBF_STACK* stack;
  UINT8 test_mode;  // 1..4 when the host asked for a test mode, else 0
};

STATUS _NU_USBF_HW_Create(NU_USBF_HW* cb, const CHAR* name, UINT32 capability, UINT8 speed,
                          UINT32 base_address, UINT8 num_irq, const INT* irq,
                          const NU_USBF_HW_DISPATCH* dispatch, NU_USB_HWENV* hwenv);
STATUS _NU_USBF_HW_Delete(VOID* cb);
STATUS _NU_USBF_HW_Get_Name(VOID* cb, CHAR* name);
STATUS _NU_USBF_HW_Get_Object_Id(VOID* cb, UINT32* id);
// Registers every vector of the controller (through the firmware's hook).
STATUS _NU_USBF_HW_Initialize(NU_USBF_HW* cb, NU_USBF_STACK* stack);
STATUS _NU_USBF_HW_Uninitialize(NU_USBF_HW* cb);

STATUS NU_USB_HW_ISR(NU_USBF_HW* cb);
STATUS NU_USB_HW_Enable_Interrupts(NU_USBF_HW* cb);
STATUS NU_USB_HW_Disable_Interrupts(NU_USBF_HW* cb);
STATUS NU_USB_HW_Flush_Pipe(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress);

// ---- The function layer: one per run of sessions ------------------------------------------
struct NU_USBF_IRQ_ENTRY {
  NU_USBF_HW* hw;
  INT vector;
};
inline constexpr UINT8 NU_USBF_MAX_IRQ_ENTRIES = 8;

struct NU_USBF {
  const CHAR* name;
  NU_MEMORY_POOL* pool;
  UINT8 num_irq_entries;
  NU_USBF_IRQ_ENTRY irq_table[NU_USBF_MAX_IRQ_ENTRIES];
};
extern NU_USBF* nu_usbf;  // the layer created last, or null

STATUS NU_USBF_Create(NU_USBF* cb, const CHAR* name, NU_MEMORY_POOL* pool);
STATUS NU_USBF_Delete(NU_USBF* cb);

// ---- Class drivers and their users --------------------------------------------------------
struct NU_USB_USER {
  const CHAR* name;
  VOID* context;
  STATUS (*Notify)(NU_USB_USER* user, NU_USB_DRVR* drvr, UINT32 event);
};

struct NU_USB_DRVR_DISPATCH {
  // The host chose a configuration that holds this driver's interface.
  STATUS (*Initialize_Interface)(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                                 UINT8 interface_number);
  STATUS (*New_Setup)(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                      NU_USB_SETUP_PKT* setup);
  // An OUT packet waits on one of its pipes with no IRP; it may submit one now.
  STATUS (*New_Transfer)(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                         NU_USB_PIPE* pipe);
  STATUS (*Notify)(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device, UINT32 event);
  // The configuration went (reset, disconnect, SET_CONFIGURATION 0).
  STATUS (*Disconnect)(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device);
};

inline constexpr UINT8 NU_USB_MAX_USERS = 2;

struct NU_USB_DRVR {
  const NU_USB_DRVR_DISPATCH* dispatch;
  const CHAR* name;
  UINT8 interface_number;
  NU_USB_USER* users[NU_USB_MAX_USERS];
  UINT8 num_users;
  VOID* context;
};

STATUS NU_USB_DRVR_Register_User(NU_USB_DRVR* drvr, NU_USB_USER* user);
STATUS NU_USB_DRVR_Deregister_User(NU_USB_DRVR* drvr, NU_USB_USER* user);
STATUS NU_USBF_DRVR_New_Setup(NU_USB_DRVR* drvr, NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                              NU_USB_SETUP_PKT* setup);

// ---- The device the stack presents --------------------------------------------------------
struct NU_USB_DEVICE {
  const UINT8* device_descriptor;    // 18 bytes
  const UINT8* config_high_speed;    // a whole configuration (wTotalLength in bytes 2..3)
  const UINT8* config_full_speed;
  const UINT8* const* strings;       // string n's whole descriptor; 0 the language list
  UINT8 num_strings;
  const UINT8* os_string;            // answered for string 0xEE when set
  UINT8 function_address;
  UINT8 active_config;               // bConfigurationValue, 0 unconfigured
  UINT8 speed;
  NU_USBF_HW* hw;
  NU_USBF_STACK* stack;
};

STATUS NU_USB_DEVICE_Set_Hw(NU_USB_DEVICE* device, NU_USBF_HW* hw);

// ---- The stack ----------------------------------------------------------------------------
inline constexpr UINT8 NU_USBF_MAX_DRIVERS = 4;
inline constexpr UINT8 NU_USBF_MAX_PIPES = 8;
inline constexpr UINT32 NU_USBF_CTRL_BUFFER = 256;

struct NU_USBF_STACK {
  const CHAR* name;
  NU_USBF* usbf;
  NU_USBF_HW* hw;
  NU_USB_DEVICE* device;
  NU_USB_DRVR* drivers[NU_USBF_MAX_DRIVERS];
  UINT8 num_drivers;
  NU_USB_PIPE ctrl_pipe;
  NU_USB_IRP ctrl_irp;
  UINT8 ctrl_buffer[NU_USBF_CTRL_BUFFER];
  NU_USB_PIPE pipes[NU_USBF_MAX_PIPES];
  UINT8 num_pipes;
};

STATUS NU_USBF_STACK_Create(NU_USBF_STACK* cb, NU_USBF* usbf, const CHAR* name);
STATUS _NU_USBF_STACK_Delete(NU_USBF_STACK* cb);
// Takes the controller and initialises it (its driver's Initialize).
STATUS NU_USB_STACK_Add_Hw(NU_USBF_STACK* cb, NU_USBF_HW* hw);
// Presents the device through the stack's controller and enables its interrupts.
STATUS NU_USBF_STACK_Attach_Device(NU_USBF_STACK* cb, NU_USB_DEVICE* device);
STATUS NU_USB_STACK_Register_Drvr(NU_USBF_STACK* cb, NU_USB_DRVR* drvr);

// What a controller driver tells the stack.
STATUS NU_USBF_STACK_Notify(NU_USBF_STACK* cb, NU_USBF_HW* hw, UINT32 event);
STATUS NU_USBF_STACK_Speed_Change(NU_USBF_STACK* cb, NU_USBF_HW* hw, UINT8 speed);
STATUS NU_USBF_STACK_New_Setup(NU_USBF_STACK* cb, NU_USBF_HW* hw, NU_USB_SETUP_PKT* setup);
STATUS NU_USBF_STACK_New_Transfer(NU_USBF_STACK* cb, NU_USBF_HW* hw, UINT8 bEndpointAddress);

// Pieces of the standard request processing the firmware's hooks use.
STATUS usbf_set_configuration(NU_USBF_STACK* cb, NU_USB_DEVICE* device, NU_USB_SETUP_PKT* setup);
// The class driver a request goes to: recipient 1 by interface number, 2 by the interface
// that holds the endpoint; anything else, or nobody, NU_USB_INVLD_ARG.
STATUS usbf_find_driver(NU_USBF_STACK* cb, UINT8 recipient, UINT8 index, NU_USB_DRVR** drvr);
// The pipe of an endpoint of the active configuration, or null.
NU_USB_PIPE* NU_USBF_STACK_Get_Pipe(NU_USBF_STACK* cb, UINT8 bEndpointAddress);
// Answers a control read from a class driver: copies up to wLength bytes and submits them.
STATUS NU_USBF_STACK_Send_Ctrl_Data(NU_USBF_STACK* cb, const UINT8* data, UINT32 length,
                                    UINT16 wLength);

// ---- The firmware's hooks -----------------------------------------------------------------
struct NU_USBF_HOOKS {
  STATUS (*Register_LISR)(NU_USBF_HW* hw, INT vector);
  STATUS (*Deregister_LISR)(NU_USBF_HW* hw, INT vector);
  STATUS (*Process_Class_Specific)(NU_USBF_STACK* stack, NU_USB_DEVICE* device,
                                   NU_USB_SETUP_PKT* setup);
  // The value GET_CONFIGURATION answers.
  STATUS (*Get_Configuration)(NU_USBF_STACK* stack, NU_USB_DEVICE* device, UINT8* value);
};
VOID NU_USBF_Set_Hooks(const NU_USBF_HOOKS* hooks);
