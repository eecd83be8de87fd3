// The debug port behind the print functions: the UART driver's record of the first UART, and
// whether DBG_Init has opened it. The serial shell reads and writes through the same record.

#pragma once

#include "base/types.h"
#include "base/serial_port.h"

extern SD_PORT NuSerialPort;
extern BOOL bUartInitialized;
