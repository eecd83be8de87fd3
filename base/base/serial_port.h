// The UART driver's interface, in the shape of the kernel's serial-driver interface. The driver
// (serial_port.cpp) is the platform base's, because the base's debug output writes through it.
//
// A caller describes a port in an SD_PORT record it owns and opens it with SDC_Init_Port.
// Output goes into a transmit ring that the transmit interrupt drains one character at a time;
// input arrives through the receive interrupt into a receive ring that tasks poll. The phone
// opens one port, the first UART at 115200 baud, for its debug output and the serial test
// shell.

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"
#include "platform/nucleus/nucleus.h"

// Port numbers, register bases and interrupt sources.
#define SD_UART_0 1
#define SD_UART_1 2
#define SD_UART0_BASE UART0_BASE
#define SD_UART1_BASE UART1_BASE
#define SD_UART0_VECTOR 12
#define SD_UART1_VECTOR 13
#define SD_MAX_UARTS 2

// Frame format, as written into the mode register.
#define SD_CHAR_LEN8 0
#define SD_CHAR_LEN7 1
#define SD_STOP_BIT1 0
#define SD_STOP_BIT2 4
#define SD_PARITY_NONE 0
// As the firmware has it, even parity has the value of none: a port asking for even parity
// runs without parity, and is not refused for it.
#define SD_PARITY_EVEN 0
#define SD_PARITY_ODD 0x10
#define LCR_MODE_NORMAL 0x100

#define SERIAL_MODE 0
#define SERIAL_MOUSE 3

// Ring states.
#define NU_BUFFER_FULL 1
#define NU_BUFFER_DATA 2
#define NU_BUFFER_EMPTY 3

// SDC_Init_Port's refusals (kernel errors of memory, semaphores and LISRs pass through too).
#define NU_INVALID_PARITY -1
#define NU_INVALID_DATA_BITS -2
#define NU_INVALID_STOP_BITS -3
#define NU_INVALID_BAUD -4
#define NU_INVALID_COM_PORT -5
#define NU_UART_LIST_FULL -7
#define NU_INVALID_MOUSE_MODE -8
#define NU_INVALID_TX_MODE -9

// Registers, as offsets from the port's base.
#define SD_DATA_OFFSET 0x0
#define SD_BIT_RATE_OFFSET 0x2
#define SD_MODE_OFFSET 0x4
#define SD_RX_FIFO_OFFSET 0x6
#define SD_TX_FIFO_OFFSET 0x8
#define SD_LCR_OFFSET 0xA
#define SD_STATUS_OFFSET 0xC

// Data register flags of a received character.
#define SD_DATA_PEF 0x100
#define SD_DATA_ORF 0x200
#define SD_DATA_FE 0x400
// Mode register.
#define SD_RX_FIFO_EN 0x8000
#define SD_TX_FIFO_EN 0x4000
#define SD_TOI_3_WORD 0x0400
// FIFO control registers.
#define SD_RX_FIFO_CLR 0x8000
#define SD_RX_FIFO_TLEVEL 0x0300
#define SD_TX_FIFO_CLR 0x8000
#define SD_TX_FIFO_TLEVEL 0
// Status register.
#define SD_TX_EMPTY 0x1
#define SD_RX_FIFO_EM 0x4
#define SD_TIOF 0x100
#define SD_TX_FIFO 0x400
#define SD_RX_FIFO_TR 0x800
// Interrupt controller bits of the two UARTs.
#define SD_UART0_BIT 0x1000
#define SD_UART1_BIT 0x2000

typedef struct SD_INIT_STRUCT {
  UINT32 data_mode;      // carried for the caller, not used
  UINT32 base_address;   // filled in by the driver
  NU_SEMAPHORE* sd_semaphore;      // the port's output lock
  NU_SEMAPHORE* sd_get_semaphore;  // created, not used
  UINT32 tx_mode;        // 0 or 1, checked only
  UINT32 com_port;       // SD_UART_0 or SD_UART_1
  UINT32 data_bits;
  UINT32 stop_bits;
  UINT32 parity;
  UINT32 baud_rate;      // 300 to 115200
  UINT32 vector;         // filled in by the driver
  UINT32 driver_options;
  UINT32 sd_buffer_size;  // bytes of each ring
  UINT32 parity_errors;
  UINT32 frame_errors;
  UINT32 overrun_errors;
  UINT32 busy_errors;
  UINT32 general_errors;
  CHAR* rx_buffer;
  volatile UINT32 rx_buffer_read;
  volatile UINT32 rx_buffer_write;
  volatile UINT32 rx_buffer_status;
  UINT32 communication_mode;
  CHAR* tx_buffer;
  volatile UINT32 tx_buffer_read;
  volatile UINT32 tx_buffer_write;
  volatile UINT32 tx_buffer_status;
} SD_PORT;

// The open ports, searched by vector in the interrupt routine, and how many there are.
extern SD_PORT* SDC_Port_List[SD_MAX_UARTS];
extern UINT32 SDC_Port_Count;

STATUS SDC_Init_Port(SD_PORT* port);
VOID SDC_Put_Char(UINT8 c, SD_PORT* port);
VOID SDC_Put_String(const CHAR* text, SD_PORT* port);
CHAR SDC_Get_Char(SD_PORT* port);
STATUS SDC_Data_Ready(SD_PORT* port);
VOID SDC_LISR(INT vector);
VOID SDC_Set_Baud_Rate(UINT32 baud_rate, SD_PORT* port);
VOID SDC_Reset(SD_PORT* port);
// Closes an open port: its interrupts off, its routine and memory given back, its list entry
// freed. The caller may then reuse or free the record.
STATUS SDC_Close_Port(SD_PORT* port);

// Entry of the serial shell's high-level routine "HISR 1", which wakes the shell's queue
// "SER_QUE" while gEnableDebug is set.
VOID fUART1_HISR(VOID);
extern BOOL gEnableDebug;
