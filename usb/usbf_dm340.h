// The driver of the DM340's USB controller in its function role: the hardware object the USB
// function stack calls through its dispatch table. Endpoint 0 runs through a small state
// machine; bulk and interrupt data move by programmed I/O, and the last packet of an OUT
// transfer may go through a DMA channel when it fits.

#pragma once

#include "base/types.h"
#include "platform/usbstack/nu_usbf.h"

// Register indexes of dm340_reg_info.
enum : UINT8 {
  DM340F_REG_FADDR = 0,
  DM340F_REG_POWER,
  DM340F_REG_INTRTX,
  DM340F_REG_INTRRX,
  DM340F_REG_INTRTXE,
  DM340F_REG_INTRRXE,
  DM340F_REG_INTRUSB,
  DM340F_REG_INTRUSBE,
  DM340F_REG_FRAME,
  DM340F_REG_INDEX,
  DM340F_REG_TXMAXP,  // 10
  DM340F_REG_PER_CSR0,
  DM340F_REG_PER_TXCSR,
  DM340F_REG_RXMAXP,
  DM340F_REG_PER_RXCSR,
  DM340F_REG_COUNT0,
  DM340F_REG_RXCOUNT,
  DM340F_REG_TYPE0,
  DM340F_REG_TXTYPE,
  DM340F_REG_NAKLIMIT0,
  DM340F_REG_TXINTERVAL,  // 20
  DM340F_REG_RXTYPE,
  DM340F_REG_RXINTERVAL,
  DM340F_REG_DEVCTL,
  DM340F_REG_TXFIFOSZ,
  DM340F_REG_RXFIFOSZ,
  DM340F_REG_TXFIFOADD,
  DM340F_REG_RXFIFOADD,
  DM340F_REG_COUNT = 31,
};

typedef struct {
  UINT8 offset;       // from the controller's base
  UINT8 access_type;  // 8 or 16 bits; 0 in the empty entries
} DM340_REG;
extern const DM340_REG dm340_reg_info[DM340F_REG_COUNT];

inline constexpr UINT8 DM340_MAX_ENDPOINTS = 5;
inline constexpr UINT8 DM340_OUT = 0;
inline constexpr UINT8 DM340_IN = 1;
inline constexpr INT DM340_USB_INT_VEC = 14;
inline constexpr INT DM340_USB_DMA_VEC = 15;

typedef struct {
  NU_USB_IRP* irp;
  UINT8* data;              // the next byte
  UINT32 remaining_length;
  UINT8 state;              // 0 data, 2 last data packet loaded, 1 zero-length packet
} USBF_DM340_TRANSFER;

typedef struct {
  BOOLEAN enabled;
  BOOLEAN double_buffered;
  BOOLEAN halted;
  UINT8 new_trans;          // OUT packets that arrived with no IRP
  UINT32 fifo_size;         // the pipe's maximum packet
  UINT8 transfer_type;
  UINT8 dma_stat;           // 1 while a DMA copy has taken the packet
  UINT16 expected_len;
  UINT8 interval;
  USBF_DM340_TRANSFER transfer;
} USBF_DM340_ENDPOINT;

typedef struct nu_usbf_dm340 {
  NU_USBF_HW parent;
  UINT16 dm340_intrusb_state;
  UINT8 ep0_state;          // 0 idle, 8 setup, 3 IN data, 4 OUT data
  BOOLEAN is_suspended;
  UINT8 func_address;
  UINT8 speed;
  UINT8 reset_received;
  UINT8 dev_connected;
  UINT8 suspended;
  NU_USB_SETUP_PKT setup;
  USBF_DM340_ENDPOINT endp[DM340_MAX_ENDPOINTS][2];  // [number][DM340_OUT or DM340_IN]
} NU_USBF_DM340;

inline constexpr UINT8 DM340_EP0_IDLE = 0;
inline constexpr UINT8 DM340_EP0_SETUP = 8;
inline constexpr UINT8 DM340_EP0_TX = 3;
inline constexpr UINT8 DM340_EP0_RX = 4;

extern const NU_USBF_HW_DISPATCH usbf_dm340_dispatch;

// Set by the endpoint 0 requests that end a bulk OUT transfer early (a halt cleared, a class
// reset or cancel); the next OUT packet then completes that transfer.
extern UINT8 b_EP0;
extern UINT32 NU_EP_Used_Channel[4];
extern UINT32 NU_Addr_Used_Channel[4];
extern UINT32 NU_Length_Used_Channel[4];

STATUS NU_USBF_DM340_Create(NU_USBF_DM340* cb, const CHAR* name, NU_USB_HWENV* hwenv,
                            UINT32 base_address, INT irq);

STATUS dm340_write_reg(NU_USBF_DM340* cb, UINT8 reg, UINT16 val);
STATUS dm340_read_reg(NU_USBF_DM340* cb, UINT8 reg, UINT16* val);
VOID dm340_read_endpoint(NU_USBF_DM340* cb, UINT8 ep, UINT8* buffer, UINT32 count);
VOID dm340_write_endpoint(NU_USBF_DM340* cb, UINT8 ep, const UINT8* buffer, UINT32 count);
VOID DMA_Mode_Init(NU_USBF_DM340* cb);
INT DMA_Mode0_Start(NU_USBF_DM340* cb, UINT8 ep, UINT8 direction, UINT8* buffer, UINT32 length,
                    UINT32 max_packet, UINT8 burst);

STATUS _NU_USBF_DM340_Delete(VOID* cb);
STATUS _NU_USBF_DM340_Initialize(NU_USBF_HW* cb, NU_USBF_STACK* stack);
STATUS _NU_USBF_DM340_Uninitialize(NU_USBF_HW* cb);
STATUS _NU_USBF_DM340_ISR(NU_USBF_HW* cb);
STATUS _NU_USBF_DM340_Submit_Irp(NU_USBF_HW* cb, NU_USB_IRP* irp, UINT8 function_address,
                                 UINT8 bEndpointAddress);
STATUS _NU_USBF_DM340_Flush_Pipe(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress);
STATUS _NU_USBF_DM340_Enable_Int(NU_USBF_HW* cb);
STATUS _NU_USBF_DM340_Disable_Int(NU_USBF_HW* cb);
STATUS _NU_USBF_DM340_Open_Pipe(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress,
                                UINT8 bmAttributes, UINT8 speed, UINT16 wMaxPacketSize,
                                UINT32 interval, UINT32 load);
STATUS _NU_USBF_DM340_Close_Pipe(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress);
STATUS _NU_USBF_DM340_Modify_Pipe(NU_USBF_HW* cb, UINT8 function_address, UINT8 bEndpointAddress,
                                  UINT8 bmAttributes, UINT8 speed, UINT16 wMaxPacketSize,
                                  UINT32 interval, UINT32 load);
STATUS _NU_USBF_DM340_Set_Address(NU_USBF_HW* cb, UINT8 address);
STATUS _NU_USBF_DM340_Get_Status(NU_USBF_HW* cb, UINT16* status);
STATUS _NU_USBF_DM340_Get_Endp_Status(NU_USBF_HW* cb, UINT8 bEndpointAddress, UINT16* status);
STATUS _NU_USBF_DM340_Stall_Endp(NU_USBF_HW* cb, UINT8 bEndpointAddress);
STATUS _NU_USBF_DM340_Unstall_Endp(NU_USBF_HW* cb, UINT8 bEndpointAddress);
