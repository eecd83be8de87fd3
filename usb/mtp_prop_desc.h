// The object property descriptions of the MTP personality: for every object format the phone
// shows, which properties its objects have, in order, and each description's form (ranges,
// enumerations, date-time, regular expression, long string) and defaults; and the
// interdependent descriptions of WMA.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

// Every supported format's descriptions, then the per-format forms and defaults.
VOID MTP_DEMO_INIT_OPropDesc_setup(NU_MTPF_DRVR* drvr);
// One description with the form values its code carries; format 0 is every format (0xFFFF).
VOID MTP_DEMO_INIT_Add_Obj_Props_Desc(NU_MTPF_DRVR* drvr, UINT16 prop_code, UINT16 format);
VOID MTP_DEMO_INIT_OPropDesc_fill(NU_MTPF_DRVR* drvr);
VOID MTP_DEMO_INIT_INTERDEP_SetUP(NU_MTPF_DRVR* drvr, UINT32 config);
