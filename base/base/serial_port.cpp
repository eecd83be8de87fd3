// The UART driver: port set-up, the interrupt routine that moves characters between the UART
// and the rings, and the task-side calls that fill the transmit ring and empty the receive one.
// It lives with the platform base, whose debug output and library output write through it, and
// needs nothing above the base: the drivers, the debugging agent and the serial shell call down
// to it.
//
// The rings are shared with the interrupt routine. Tasks own the transmit write index and the
// receive read index, the interrupt routine the other two; a task updates the transmit ring
// only with interrupts masked. A character a task sends stays in the ring while it is on the
// wire: the transmit interrupt moves the read index past it when the UART is done with it.

#include "base/serial_port.h"

#include <cstring>

#include "base/panic.h"
#include "base/serial_shell.h"
#include "base/system_memory.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"

namespace {

// The UARTs' clock gates in CLKC_MOD2.
constexpr UINT16 kClkUart0 = 0x0080;
constexpr UINT16 kClkUart1 = 0x0100;

constexpr UINT32 kUartClock = 27000000;
constexpr UINT32 kMinBaud = 300;
constexpr UINT32 kMaxBaud = 115200;

// The code a caller that is not a task reports when it cannot take the output lock.
constexpr int kNotATask = 104;

auto Reg(const SD_PORT* port, UINT32 offset) { return REG16(port->base_address + offset); }

UINT16 IntcBit(const SD_PORT* port) {
  return port->com_port == SD_UART_0 ? SD_UART0_BIT : SD_UART1_BIT;
}

UINT32 Next(UINT32 index, const SD_PORT* port) {
  return index + 1 == port->sd_buffer_size ? 0 : index + 1;
}

// Waits for the shift register and FIFO to drain; the status read lets time pass. A turn that
// found the transmitter busy would find it busy until the next preemption point, where the
// UART's next character ends: the turns before it go by at once.
void WaitTransmitterEmpty(const SD_PORT* port) {
  while ((Reg(port, SD_STATUS_OFFSET) & SD_TX_EMPTY) == 0) {
    (void)dm340::bus_idle_turns(1, 0xFFFFFFFF);
  }
}

// Creates one semaphore in a block from "SYS_MEM", named "serial" and a digit.
STATUS CreateSemaphore(NU_SEMAPHORE** out, UINT32 digit) {
  VOID* block = nullptr;
  STATUS status = NU_Allocate_Memory(&gSYS_MemoryPool, &block, sizeof(NU_SEMAPHORE),
                                     NU_NO_SUSPEND);
  if (status != NU_SUCCESS) return status;
  std::memset(block, 0, sizeof(NU_SEMAPHORE));
  CHAR name[8] = "serial0";
  name[6] = static_cast<CHAR>('0' + digit % 10);
  status = NU_Create_Semaphore(static_cast<NU_SEMAPHORE*>(block), name, 1, NU_FIFO);
  if (status != NU_SUCCESS) {
    NU_Deallocate_Memory(block);
    return status;
  }
  *out = static_cast<NU_SEMAPHORE*>(block);
  return NU_SUCCESS;
}

void DeleteSemaphore(NU_SEMAPHORE** semaphore) {
  if (*semaphore == nullptr) return;
  NU_Delete_Semaphore(*semaphore);
  NU_Deallocate_Memory(*semaphore);
  *semaphore = nullptr;
}

void RemoveFromList(SD_PORT* port) {
  for (UINT32 i = 0; i < SDC_Port_Count; ++i) {
    if (SDC_Port_List[i] != port) continue;
    for (UINT32 j = i; j + 1 < SDC_Port_Count; ++j) SDC_Port_List[j] = SDC_Port_List[j + 1];
    SDC_Port_List[--SDC_Port_Count] = nullptr;
    return;
  }
}

// Both rings empty: nothing to send, nothing received.
void EmptyRings(SD_PORT* port) {
  port->tx_buffer_read = 0;
  port->tx_buffer_write = 0;
  port->rx_buffer_read = 0;
  port->rx_buffer_write = 0;
  port->tx_buffer_status = NU_BUFFER_EMPTY;
  port->rx_buffer_status = NU_BUFFER_EMPTY;
}

// Gives back what a port got from the system, for a port that could not be opened fully or is
// being closed; the hardware is left to the caller.
void Release(SD_PORT* port) {
  DeleteSemaphore(&port->sd_semaphore);
  DeleteSemaphore(&port->sd_get_semaphore);
  if (port->tx_buffer != nullptr) NU_Deallocate_Memory(port->tx_buffer);
  port->tx_buffer = nullptr;
  port->rx_buffer = nullptr;
  RemoveFromList(port);
}

STATUS CheckDescription(SD_PORT* port) {
  if (port->communication_mode == SERIAL_MOUSE) return NU_INVALID_MOUSE_MODE;
  if (port->communication_mode == SERIAL_MODE && SDC_Port_Count >= SD_MAX_UARTS) {
    return NU_UART_LIST_FULL;
  }
  if (port->parity != SD_PARITY_NONE && port->parity != SD_PARITY_ODD) return NU_INVALID_PARITY;
  if (port->data_bits != SD_CHAR_LEN8 && port->data_bits != SD_CHAR_LEN7) {
    return NU_INVALID_DATA_BITS;
  }
  if (port->stop_bits != SD_STOP_BIT1 && port->stop_bits != SD_STOP_BIT2) {
    return NU_INVALID_STOP_BITS;
  }
  if (port->baud_rate < kMinBaud || port->baud_rate > kMaxBaud) return NU_INVALID_BAUD;
  if (port->tx_mode != 0 && port->tx_mode != 1) return NU_INVALID_TX_MODE;
  if (port->com_port == SD_UART_0) {
    port->vector = SD_UART0_VECTOR;
    port->base_address = SD_UART0_BASE;
  } else if (port->com_port == SD_UART_1) {
    port->vector = SD_UART1_VECTOR;
    port->base_address = SD_UART1_BASE;
  } else {
    return NU_INVALID_COM_PORT;
  }
  return NU_SUCCESS;
}

STATUS OpenPort(SD_PORT* port) {
  STATUS status = CheckDescription(port);
  if (status != NU_SUCCESS) return status;

  port->sd_semaphore = nullptr;
  port->sd_get_semaphore = nullptr;
  port->tx_buffer = nullptr;
  port->rx_buffer = nullptr;
  if (port->communication_mode == SERIAL_MODE) {
    status = CreateSemaphore(&port->sd_semaphore, SDC_Port_Count);
    if (status == NU_SUCCESS) status = CreateSemaphore(&port->sd_get_semaphore, SDC_Port_Count + 1);
    if (status != NU_SUCCESS) {
      Release(port);
      return status;
    }
    SDC_Port_List[SDC_Port_Count++] = port;
  }

  // One block: the transmit ring, then the receive ring behind it.
  const UINT32 rings = port->communication_mode == SERIAL_MODE ? 2 : 1;
  VOID* block = nullptr;
  status = NU_Allocate_Memory(&gSYS_MemoryPool, &block, rings * port->sd_buffer_size,
                              NU_NO_SUSPEND);
  if (status != NU_SUCCESS) {
    Release(port);
    return status;
  }
  port->tx_buffer = static_cast<CHAR*>(block);
  port->rx_buffer = rings == 2 ? port->tx_buffer + port->sd_buffer_size : nullptr;
  EmptyRings(port);

  const INT old_level = NU_Local_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  REG16(CLKC_MOD2) |= port->com_port == SD_UART_0 ? kClkUart0 : kClkUart1;
  Reg(port, SD_RX_FIFO_OFFSET) = SD_RX_FIFO_CLR;
  Reg(port, SD_TX_FIFO_OFFSET) = SD_TX_FIFO_CLR;
  Reg(port, SD_MODE_OFFSET) &= static_cast<UINT16>(~(SD_RX_FIFO_EN | SD_TX_FIFO_EN));
  SDC_Set_Baud_Rate(port->baud_rate, port);
  Reg(port, SD_MODE_OFFSET) = static_cast<UINT16>(port->parity | port->stop_bits | port->data_bits);
  Reg(port, SD_RX_FIFO_OFFSET) = SD_RX_FIFO_TLEVEL;
  Reg(port, SD_TX_FIFO_OFFSET) = SD_TX_FIFO_TLEVEL;
  VOID (*old_lisr)(INT) = nullptr;
  status = NU_Register_LISR(static_cast<INT>(port->vector), SDC_LISR, &old_lisr);
  if (status == NU_SUCCESS) {
    Reg(port, SD_MODE_OFFSET) |= SD_RX_FIFO_EN | SD_TOI_3_WORD;
    REG16(INTC_IRQ0) = IntcBit(port);
    REG16(INTC_EINT0) |= IntcBit(port);
  }
  SDC_Reset(port);
  NU_Local_Control_Interrupts(old_level);

  // A port whose interrupt routine could not be hooked would sit in the list with rings that
  // nothing drains; it is not opened at all.
  if (status != NU_SUCCESS) Release(port);
  return status;
}

}  // namespace

SD_PORT* SDC_Port_List[SD_MAX_UARTS];
UINT32 SDC_Port_Count = 0;

// Port set-up runs privileged: the clock gates and the interrupt controller are not user's.
STATUS SDC_Init_Port(SD_PORT* port) {
  NU_SUPERVISOR_MODE();
  const STATUS status = OpenPort(port);
  NU_USER_MODE();
  return status;
}

STATUS SDC_Close_Port(SD_PORT* port) {
  bool open = false;
  for (UINT32 i = 0; i < SDC_Port_Count; ++i) open = open || SDC_Port_List[i] == port;
  if (!open) return NU_INVALID_POINTER;

  NU_SUPERVISOR_MODE();
  const INT old_level = NU_Local_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  Reg(port, SD_MODE_OFFSET) &=
      static_cast<UINT16>(~(SD_RX_FIFO_EN | SD_TX_FIFO_EN | SD_TOI_3_WORD));
  REG16(INTC_EINT0) &= static_cast<UINT16>(~IntcBit(port));
  REG16(INTC_IRQ0) = IntcBit(port);
  Release(port);
  bool vector_in_use = false;
  for (UINT32 i = 0; i < SDC_Port_Count; ++i) {
    vector_in_use = vector_in_use || SDC_Port_List[i]->vector == port->vector;
  }
  if (!vector_in_use) {
    VOID (*old_lisr)(INT) = nullptr;
    NU_Register_LISR(static_cast<INT>(port->vector), nullptr, &old_lisr);
  }
  NU_Local_Control_Interrupts(old_level);
  NU_USER_MODE();
  return NU_SUCCESS;
}

VOID SDC_Set_Baud_Rate(UINT32 baud_rate, SD_PORT* port) {
  Reg(port, SD_BIT_RATE_OFFSET) = static_cast<UINT16>(kUartClock / (16 * baud_rate) - 1);
}

VOID SDC_Reset(SD_PORT* port) {
  port->parity_errors = 0;
  port->frame_errors = 0;
  port->overrun_errors = 0;
  port->busy_errors = 0;
  port->general_errors = 0;
  EmptyRings(port);
}

// ---- Interrupt routine ----

VOID SDC_LISR(INT vector) {
  SD_PORT* port = nullptr;
  for (UINT32 i = 0; i < SD_MAX_UARTS && SDC_Port_List[i] != nullptr; ++i) {
    if (SDC_Port_List[i]->vector == static_cast<UINT32>(vector)) {
      port = SDC_Port_List[i];
      break;
    }
  }
  if (port == nullptr) return;

  if (Reg(port, SD_STATUS_OFFSET) & (SD_RX_FIFO_TR | SD_TIOF)) {
    while (Reg(port, SD_STATUS_OFFSET) & SD_RX_FIFO_EM) {
      const UINT16 data = Reg(port, SD_DATA_OFFSET);
      if (data & SD_DATA_FE) {
        ++port->frame_errors;
        continue;
      }
      if (data & SD_DATA_PEF) {
        ++port->parity_errors;
        continue;
      }
      if (data & SD_DATA_ORF) ++port->overrun_errors;  // the character itself is good
      if (port->communication_mode != SERIAL_MODE) continue;
      if (port->rx_buffer_status == NU_BUFFER_FULL) {
        ++port->busy_errors;
        continue;
      }
      port->rx_buffer[port->rx_buffer_write] = static_cast<CHAR>(data & 0xFF);
      port->rx_buffer_write = Next(port->rx_buffer_write, port);
      if (port->com_port == SD_UART_0 && UART0_R_HISR.bCreated) {
        NU_Activate_HISR(&UART0_R_HISR.hHandle);
      }
      port->rx_buffer_status =
          port->rx_buffer_write == port->rx_buffer_read ? NU_BUFFER_FULL : NU_BUFFER_DATA;
    }
  }

  const UINT16 status = Reg(port, SD_STATUS_OFFSET);
  const bool tx_enabled = (Reg(port, SD_MODE_OFFSET) & SD_TX_FIFO_EN) != 0;
  if ((status & ~SD_TX_FIFO) == 0 || !tx_enabled) return;
  if (port->communication_mode != SERIAL_MODE) {
    // A character written directly has gone; without a ring there is nothing to follow it,
    // and a transmit interrupt left enabled would be requested forever.
    Reg(port, SD_MODE_OFFSET) &= static_cast<UINT16>(~SD_TX_FIFO_EN);
    return;
  }
  port->tx_buffer_read = Next(port->tx_buffer_read, port);
  if (port->tx_buffer_read == port->tx_buffer_write) {
    port->tx_buffer_status = NU_BUFFER_EMPTY;
    Reg(port, SD_MODE_OFFSET) &= static_cast<UINT16>(~SD_TX_FIFO_EN);
  } else {
    Reg(port, SD_DATA_OFFSET) = static_cast<UINT8>(port->tx_buffer[port->tx_buffer_read]);
    port->tx_buffer_status = NU_BUFFER_DATA;
  }
}

// Whether the second UART's wake-ups reach the shell; nothing in the system sets it yet.
BOOL gEnableDebug = FALSE;

tHISRInfo UART0_R_HISR;
NU_QUEUE* gpSER_QUE = nullptr;
int gEnableUl = 0;

// ---- Task side ----

VOID SDC_Put_Char(UINT8 c, SD_PORT* port) {
  NU_SUPERVISOR_MODE();
  if (port->communication_mode != SERIAL_MODE) {
    WaitTransmitterEmpty(port);
    Reg(port, SD_DATA_OFFSET) = c;
    Reg(port, SD_MODE_OFFSET) |= SD_TX_FIFO_EN;
    NU_USER_MODE();
    return;
  }

  // A full ring drains only through the transmit interrupt; the status read in the loop is
  // where it gets the processor. Nothing else can empty the ring, so the turns before the next
  // preemption point go by at once.
  while (port->tx_buffer_status == NU_BUFFER_FULL) {
    (void)Reg(port, SD_STATUS_OFFSET).read();
    (void)dm340::bus_idle_turns(1, 0xFFFFFFFF);
  }

  const INT old_level = NU_Local_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  if (port->tx_buffer_status == NU_BUFFER_EMPTY) {
    // An idle ring: this character starts the transmitter, and the interrupt follows it.
    port->tx_buffer[port->tx_buffer_write] = static_cast<CHAR>(c);
    port->tx_buffer_write = Next(port->tx_buffer_write, port);
    port->tx_buffer_status = NU_BUFFER_DATA;
    NU_Local_Control_Interrupts(old_level);
    WaitTransmitterEmpty(port);
    Reg(port, SD_DATA_OFFSET) = c;
    Reg(port, SD_MODE_OFFSET) |= SD_TX_FIFO_EN;
  } else {
    port->tx_buffer[port->tx_buffer_write] = static_cast<CHAR>(c);
    port->tx_buffer_write = Next(port->tx_buffer_write, port);
    if (port->tx_buffer_write == port->tx_buffer_read) port->tx_buffer_status = NU_BUFFER_FULL;
    NU_Local_Control_Interrupts(old_level);
  }
  NU_USER_MODE();
}

VOID SDC_Put_String(const CHAR* text, SD_PORT* port) {
  if (!gForcePrint) {
    const STATUS status = NU_Obtain_Semaphore(port->sd_semaphore, NU_SUSPEND);
    if (status != NU_SUCCESS) {
      ReportPanic(NU_Current_Task_Pointer() == nullptr ? kNotATask : status);
      return;
    }
  }
  // A screen capture owns the port: its image bytes must not mix with text.
  if (!gEnableUl) {
    // The whole string goes out under one switch to supervisor mode; each character's own
    // switch only nests, so the privilege changes once a string, not twice a character.
    NU_SUPERVISOR_MODE();
    for (const CHAR* p = text; *p != '\0'; ++p) SDC_Put_Char(static_cast<UINT8>(*p), port);
    NU_USER_MODE();
  }
  if (!gForcePrint) NU_Release_Semaphore(port->sd_semaphore);
}

CHAR SDC_Get_Char(SD_PORT* port) {
  if (port->communication_mode != SERIAL_MODE || port->rx_buffer_status == NU_BUFFER_EMPTY) {
    return 0;
  }
  const CHAR c = port->rx_buffer[port->rx_buffer_read];
  port->rx_buffer_read = Next(port->rx_buffer_read, port);
  port->rx_buffer_status =
      port->rx_buffer_read == port->rx_buffer_write ? NU_BUFFER_EMPTY : NU_BUFFER_DATA;
  return c;
}

STATUS SDC_Data_Ready(SD_PORT* port) {
  return port->rx_buffer_status != NU_BUFFER_EMPTY ? 1 : 0;
}

// The shell's "HISR 1": a one-word wake-up on its queue, never waiting for room.
VOID fUART1_HISR(VOID) {
  if (!gEnableDebug || gpSER_QUE == nullptr) return;
  UNSIGNED message = 1;
  NU_Send_To_Queue(gpSER_QUE, &message, 1, NU_NO_SUSPEND);
}
