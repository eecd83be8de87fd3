// The MTP personality's object operations: counting and listing the tree, object information,
// reading files whole or in part, deleting, protecting, moving and copying objects, and the
// references that make up playlists. Objects are files and folders below the store's media
// folder; file data moves in 512 KiB chunks straight between the drive and the transport.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

inline constexpr UINT32 MTP_FILE_CHUNK = 0x80000;

STATUS MTP_FUN_Get_Num_Of_Objs_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Obj_Handles_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Obj_Info_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Obj_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Thumb_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Delete_Obj_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Set_Obj_Prot_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Move_Obj_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Copy_Obj_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Partial_Obj_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Get_Obj_Ref_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Set_Obj_Ref_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_WMP_METADATA_ROUNDTRIP_Handler(NU_MTPF_DRVR* drvr);

// Fills the kit's operation tables with the handlers above.
VOID MTP_FUN_Register_Obj_Handlers(NU_MTPF_DRVR* drvr);
// The store's free bytes read again from its volume (the free-object count kept).
VOID MTP_FUN_Refresh_Free_Space(NU_MTPF_DRVR* drvr, UINT32 store);
