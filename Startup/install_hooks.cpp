// The tables through which the layers below the applications call up into them. A file of its
// own, so that a test machine installs them without the rest of the start-up.

#include "Startup/startup.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/PcmPlayer/pcm_player.h"
#include "BRISVEL/camera/CamVClip.h"
#include "FSDB/port/fsdb_alloc.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/CommMgr/cp_screen_policy.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "QNV5/API/qnv5.h"
#include "UIFramework/GUIEventDispatcher/dispatcher_hooks.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/vei.h"
#include "base/DBGUTL/dbg_task.h"
#include "base/Settings/setting_manager.h"
#include "base/panic.h"
#include "base/state.h"
#include "drivers/NAND/nand.h"
#include "drivers/power/power_manager.h"

namespace {

UINT8 KeyLockStatus() { return gKeyLockStatus; }

// Only the players and the album move their sound to a newly connected headset.
bool SoundFollowsHeadset() {
  const AppId app = CurrentAppId();
  return app == EAppVideoPlayer || app == EAppMusicPlayer || app == EAppAlbum;
}

INT32 ChangeCodepage(UINT32 codepage) { return qnv5_chcp(codepage); }

CPolicyBase* MakeModemScreenPolicy() { return new CCPScreenPolicy; }

}  // namespace

void InstallBaseHooks() {
  Panic_InstallHooks({DBG_SavePMInformation, SendMessage, {Flash_Read_Data, Flash_Write_Data}});
  DBG_InstallDatabaseHeap(
      {FSDBGetHeapSize, FSDBGetCurrAllocMem, FSDBGetMaxMemoryUsed, FSDBTestHeap});
  SettingManager_InstallCodepageChange(ChangeCodepage);
  State_InstallPolicyMaker(MakeModemScreenPolicy);
}

void InstallHooks() {
  InstallBaseHooks();
  GUIEventDispatcher_InstallHooks(
      {KeyLockStatus, CurrentAppId, &CAppInterface::RequestSetLCDStatus, PcmPlayer_Stop});
  Bluetooth_InstallHooks({SoundFollowsHeadset});
  // The movie engine runs the camcorder's recording; the file server keeps the library in step
  // and asks the engines for the details of their files.
  MOVCTRL_InstallClipRecorder(CamFunc::ClipRecorder());
  IPCFileControl_InstallLibrary(CDataManager::ForFileServer());
  FileManager_InstallDetailReaders({&FileDetailsOfImage, &FileDetailsOfVideo, &FileDetailsOfMusic});
}
