// The tables through which the layers below the applications call up into them. A file of its
// own, so that a test machine installs them without the rest of the start-up.

#include "Startup/startup.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/indicator.h"
#include "Apps/Factory/lcd_color_test.h"
#include "VOZarod/PcmPlayer/pcm_player.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CamVClip.h"
#include "FSDB/port/fsdb_alloc.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "MsgRouter/src/CommMgr/cp_screen_policy.h"
#include "MsgRouter/src/CommMgr/msg_processor.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "MsgRouter/src/FileMgr/watch_card.h"
#include "QNV5/API/qnv5.h"
#include "UIFramework/GUIEventDispatcher/dispatcher_hooks.h"
#include "UIFramework/inc/app_table_calls.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/vei.h"
#include "base/DBGUTL/dbg_task.h"
#include "base/Settings/setting_manager.h"
#include "base/panic.h"
#include "base/state.h"
#include "QNV5/PIL/nand.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/power_down.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_task.h"
#include "drivers/video/tvout.h"
#include "usb/ums_mtp.h"

namespace {

UINT8 KeyLockStatus() { return gKeyLockStatus; }

void MovieStreamFormat(int* channels, int* rate) {
  *channels = static_cast<int>(g_cp.audNumChannels & 0xFF);
  *rate = static_cast<int>(g_cp.audSampleRate);
}

bool HeadsetRemoteControl() { return TheBluetooth.GetAVRCMode(); }

bool MusicPlayerIsCurrent() { return CAppInterface::GetCurrentApp() == EAppMusicPlayer; }
bool MusicInBackground() { return CAppInterface::mBGMMode == EBgmActive; }

bool ClipPaused() {
  e_MOVStatusFlag movie = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &movie);
  return movie == MOV_STATUS_DEC_PAUSE || movie == MOV_STATUS_DEC_PAUSEC;
}

TVoutClip OpenClip() {
  const Arg_Parsing_info& clip = Mov.par_info;
  return {clip.recordedWidth, clip.recordedHeight, clip.dispWidth};
}

// The library's notice after the modem side's language: a new code page rescans it.
void LibraryNotice(bool codepage_changed) {
  if (codepage_changed) {
    sendChangeLanguageMsgToApp();
  } else {
    sendDBInitMsgToApp();
  }
}

// Only the players and the album move their sound to a newly connected headset.
bool SoundFollowsHeadset() {
  const AppId app = CurrentAppId();
  return app == EAppVideoPlayer || app == EAppMusicPlayer || app == EAppAlbum;
}

INT32 ChangeCodepage(UINT32 codepage) { return qnv5_chcp(codepage); }

CPolicyBase* MakeModemScreenPolicy() { return new CCPScreenPolicy; }

}  // namespace

void InstallBaseHooks() {
  InstallTaskTable();
  Panic_InstallHooks({DBG_SavePMInformation, SendMessage, {Flash_Read_Data, Flash_Write_Data}});
  DBG_InstallDatabaseHeap(
      {FSDBGetHeapSize, FSDBGetCurrAllocMem, FSDBGetMaxMemoryUsed, FSDBTestHeap});
  SettingManager_InstallCodepageChange(ChangeCodepage);
  State_InstallPolicyMaker(MakeModemScreenPolicy);
}

void InstallHooks() {
  InstallBaseHooks();
  // The drivers reach the modem side through the modem link.
  ModemPort_Install(MsgRouter_ModemPort());
  // The window framework keeps the application table's queues and current application.
  WindowFramework_InstallAppTable({&CAppInterface::SetAppMsgQueue, &CAppInterface::SetCurrentApp});
  WindowFramework_InstallIndicatorBar(kIndicatorBarCalls);
  GUIEventDispatcher_InstallHooks({KeyLockStatus, CurrentAppId, &CAppInterface::RequestSetLCDStatus});
  Bluetooth_InstallHooks({SoundFollowsHeadset});
  AudioManager_InstallHooks({MovieStreamFormat, MusicPlayingFileFormat, HeadsetRemoteControl});
  SleepTask_InstallCameraHooks({GetUIPowerStatus, SetUICameraSleepStatus, CI_PowerOff});
  CI_InstallShutterSound(PcmPlayer_Play_Camera);
  LCDC_InstallFactoryTest(LCD_Color_Test);
  PowerDown_InstallAfterWakeUp(StopWaveFile);
  WatchCard_InstallUsbNotice(sendCardChangeToUsb);
  MsgProcessor_InstallHooks({UsbModeChosen, UsbSettingChanged, UsbCableOut, UsbPcCompanion,
                             UsbBtSerialPort, LibraryNotice, &CAppInterface::RequestSetLCDStatus,
                             CMR_TvCableChanged});
  TVout_InstallHooks({MusicPlayerIsCurrent, MusicInBackground, ClipPaused, OpenClip});
  // The movie engine runs the camcorder's recording; the file server keeps the library in step
  // and asks the engines for the details of their files.
  MOVCTRL_InstallClipRecorder(CamFunc::ClipRecorder());
  IPCFileControl_InstallLibrary(CDataManager::ForFileServer());
  DriveManagers_InstallBluetoothMarks(CDataManager::ForDriveManagers());
  FileManager_InstallDetailReaders({&FileDetailsOfImage, &FileDetailsOfVideo, &FileDetailsOfMusic});
}
