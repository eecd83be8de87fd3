// The debugging agent's serial adapter over the UART driver.

#include "NUCLEUS/agent_com/agt_com_drv.h"

#include <cstring>

#include "base/serial_port.h"
#include "NUCLEUS/agent_com/agt_services.h"

namespace {

struct AgentComControl {
  SD_PORT* port;
  BOOL opened;
};

AgentComControl* g_control = nullptr;
VOID (*g_replaced_lisr)(INT) = nullptr;

}  // namespace

BOOL AGT_COM_DRV_Initialize(VOID) {
  g_control = static_cast<AgentComControl*>(AGT_Allocate_Memory(sizeof(AgentComControl), TRUE));
  if (g_control == nullptr) return FALSE;
  SD_PORT* port = static_cast<SD_PORT*>(AGT_Allocate_Memory(sizeof(SD_PORT), TRUE));
  if (port == nullptr) {
    AGT_Deallocate_Memory(g_control);
    g_control = nullptr;
    return FALSE;
  }
  std::memset(port, 0, sizeof *port);
  port->com_port = SD_UART_0;
  port->baud_rate = 115200;
  port->data_bits = SD_CHAR_LEN8;
  port->stop_bits = SD_STOP_BIT1;
  port->parity = SD_PARITY_NONE;
  port->communication_mode = SERIAL_MODE;
  port->sd_buffer_size = 2048;
  port->tx_mode = 0;
  g_control->port = port;
  g_control->opened = FALSE;
  return TRUE;
}

// The driver's own routine still runs first; the agent only learns that data is waiting.
VOID AGT_COM_DRV_NU_SERIAL_Comm_Hook_Lisr(INT vector) {
  if (g_replaced_lisr != nullptr) g_replaced_lisr(vector);
  AGT_Received_Data_Notify();
}

BOOL AGT_COM_DRV_Open(VOID) {
  if (g_control == nullptr) return FALSE;
  if (g_control->opened) return TRUE;
  if (SDC_Init_Port(g_control->port) != NU_SUCCESS) return FALSE;
  if (NU_Register_LISR(static_cast<INT>(g_control->port->vector),
                       AGT_COM_DRV_NU_SERIAL_Comm_Hook_Lisr, &g_replaced_lisr) != NU_SUCCESS) {
    SDC_Close_Port(g_control->port);
    return FALSE;
  }
  g_control->opened = TRUE;
  return TRUE;
}

UINT32 AGT_COM_DRV_Read(UINT8* buffer, UINT32 maximum) {
  UINT32 n = 0;
  while (n < maximum && SDC_Data_Ready(g_control->port)) {
    buffer[n++] = static_cast<UINT8>(SDC_Get_Char(g_control->port));
  }
  return n;
}

UINT32 AGT_COM_DRV_Write(const UINT8* buffer, UINT32 count) {
  for (UINT32 i = 0; i < count; ++i) SDC_Put_Char(buffer[i], g_control->port);
  return count;
}

// The port is closed before its record is freed: the driver's list of open ports would
// otherwise keep pointing at freed memory, and the next UART interrupt would use it.
BOOL AGT_COM_DRV_Close(VOID) {
  if (g_control == nullptr) return TRUE;
  if (g_control->opened) {
    VOID (*hook)(INT) = nullptr;
    NU_Register_LISR(static_cast<INT>(g_control->port->vector), g_replaced_lisr, &hook);
    SDC_Close_Port(g_control->port);
    g_control->opened = FALSE;
  }
  AGT_Deallocate_Memory(g_control->port);
  g_control->port = nullptr;
  return TRUE;
}
