// The kernel debugging agent's byte channel on the first UART. The phone never starts the
// agent, so the adapter stays idle; it is here so that the agent can be linked in for a
// debugging build without touching the UART driver.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

BOOL AGT_COM_DRV_Initialize(VOID);
BOOL AGT_COM_DRV_Open(VOID);
UINT32 AGT_COM_DRV_Read(UINT8* buffer, UINT32 maximum);
UINT32 AGT_COM_DRV_Write(const UINT8* buffer, UINT32 count);
BOOL AGT_COM_DRV_Close(VOID);
VOID AGT_COM_DRV_NU_SERIAL_Comm_Hook_Lisr(INT vector);
