// The MTP personality's device configuration and object tree: the device's identity and
// properties, the one or two stores, the property descriptions, and the objects of the media
// folders "/a/Media player/" and "/b/Media player/" walked from the file system.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

// The walk's bookkeeping, reset by each start.
inline constexpr UINT32 MTP_MAX_FOLDERS = 5000;
inline constexpr UINT32 MTP_MAX_PER_CLASS = 2000;
extern UINT32 NU_USB_Folder_Handle[MTP_MAX_FOLDERS];
extern UINT32 NU_USB_Image_Handle[MTP_MAX_PER_CLASS];
extern UINT32 NU_USB_Audio_Handle[MTP_MAX_PER_CLASS];
extern UINT32 NU_USB_Video_Handle[MTP_MAX_PER_CLASS];
extern UINT32 NU_USB_Undef_Handle[MTP_MAX_PER_CLASS];
extern UINT32 FolderCnt, AudioCnt, VideoCnt, ImageCnt, UndefCnt, InitLoopCnt;
// Store sizes in bytes, kept in 64 bits as StorageInfo carries them.
extern UINT64 NU_USB_Store1_Cap, NU_USB_Store2_Cap;

VOID MTP_DEMO_INIT_Reset_Counters();
VOID MTP_DEMO_INIT_Config_dev(NU_MTPF_DRVR* drvr, const CHAR* imei);
VOID MTP_DEMO_INIT_Wrap_Config_Store(NU_MTPF_DRVR* drvr, const CHAR* imei, BOOLEAN card);
VOID MTP_DEMO_INIT_Config_Object(NU_MTPF_DRVR* drvr, BOOLEAN card);
// A folder's property values: its name, size 0, the association format, not consumable.
VOID MTP_DEMO_INIT_Set_Root_Desc_Prop(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                      const UNICHAR* name);
// Total and free bytes of a volume ("/a/", "/b/"); 0 when its status cannot be read.
UINT64 MTP_Get_VolumeSize(const UNICHAR* dir);
UINT64 MTP_Get_FreeMemSize(const UNICHAR* dir);
