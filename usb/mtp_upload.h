// The MTP personality's uploads: SendObjectInfo announces an object below a folder of a store,
// SendObject brings its bytes into the file below the store's media folder, and music, video
// and pictures then enter the media library, their identifier naming the new row.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

STATUS MTP_FUN_Send_Obj_Info_Handler(NU_MTPF_DRVR* drvr);
STATUS MTP_FUN_Send_Obj_Handler(NU_MTPF_DRVR* drvr);

// The uploaded file's library row from the object's values; its identifier names the row.
VOID MTP_FUN_DB_Insert_InMusic(NU_MTPF_DRVR* drvr, NU_MTPF_OBJ* obj);
VOID MTP_FUN_DB_Insert_InVideo(NU_MTPF_DRVR* drvr, NU_MTPF_OBJ* obj);
VOID MTP_FUN_DB_Insert_InImage(NU_MTPF_DRVR* drvr, NU_MTPF_OBJ* obj);

VOID MTP_FUN_Register_Upload_Handlers(NU_MTPF_DRVR* drvr);

// True when the object's folder already holds that name, in the tree or on the drive.
BOOLEAN MTP_FUN_Object_Name_Taken(NU_MTPF_DRVR* drvr, NU_MTPF_OBJ* obj);
// Whether `name` is taken beside the object: by another object of its folder or by a file or
// folder on the drive. The object's own name in other letter case is not.
BOOLEAN MTP_FUN_Name_Taken_Beside(NU_MTPF_OBJ* obj, const UNICHAR* name);

// Ends the announcement SendObject would write, before a new one is read.
VOID MTP_FUN_Forget_Pending_Object(NU_MTPF_DRVR* drvr);

// The album name of the music most recently entered by an upload.
extern UNICHAR AlbumStr[30];
