// The MTP personality's property operations: device properties (the friendly name kept in
// "/c/mtp_info.dat" across starts), object property descriptions, values and lists, and the
// renames a new ObjectFileName brings. Everything the PC sends is read within the bytes that
// arrived, whatever its counts claim.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

STATUS MTP_FUN_Get_DProp_Desc_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_DProp_Value_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Set_DProp_Value_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_DProp_Reset_Value_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_OProp_Supp_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_OProp_Desc_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_OProp_Value_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Set_OProp_Value_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_OProp_List_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Set_OProp_List_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Inter_Prop_Handler(NU_MTPF_DRVR* drvr);
// Announces an object by a property list, as SendObjectInfo does by its dataset.
STATUS MTP_FUN_Send_OProp_List_Handler(NU_MTPF_DRVR* drvr);

VOID MTP_FUN_Register_Prop_Handlers(NU_MTPF_DRVR* drvr);

// An abstract album's sample picture saved: 0 after writing (or without an album name), 1
// when the object is no album or its store lacks the room, 0x8809 when it has no store.
UINT32 MTP_FUN_Set_OProp_AlbumArt_Save(NU_MTPF_DRVR* drvr, NU_MTPF_OBJ* obj, const NU_MTPF_VALUE* sample);

// A name the PC gives an object: no "/" or "\", not "." or "..", not empty.
BOOLEAN MTP_Is_Plain_Name(const UNICHAR* name, UINT32 length);
