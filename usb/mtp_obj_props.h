// The property values of an object of the media folders, built the first time the PC asks for
// them: from the object's details, its path and the media library's row of its file.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

// Builds the values of the object with that handle once; nothing for no object or a built one.
VOID MTP_FUN_Obj_Build_Prop_RealTime(NU_MTPF_DRVR* drvr, UINT32 handle);
