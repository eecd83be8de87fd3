#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/ILibrary.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/indicator.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/vei.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/panic.h"
#include "drivers/lcd/lcd.h"

namespace {

constexpr UNSIGNED kHideTimesMs[] = {3000, 5000, 7000, 10000};

CControlPanel* Panel(CPMPPlayer* aOwner) { return aOwner != nullptr ? aOwner->GetControlPanel() : nullptr; }

void Indicator(CPMPPlayer* aOwner, INT32 aType, INT32 aValue) {
  if (CControlPanel* panel = Panel(aOwner)) panel->SetIndicator(aType, aValue);
}

// The page's value of a saved setting: 0 when the page gave none.
INT32 Value(const void* aValue) { return aValue != nullptr ? *static_cast<const INT32*>(aValue) : 0; }

}  // namespace

fontRcd* CaptionSizeFont(UINT8 aSize) {
  switch (aSize) {
    case 1:
      return SS_16d;
    case 2:
      return SS_24d;
    default:
      return SS_20d;
  }
}

UNSIGNED MenuHideTimeMs(UINT8 aValue) {
  if (aValue < sizeof kHideTimesMs / sizeof kHideTimesMs[0]) return kHideTimesMs[aValue];
  DBG_LINE(KGRAFIX, "[Video Player] CVideoPlayerMain::OpenVideoPlayer() Wrong Control panel hide time value (%d)",
           aValue);
  return kHideTimesMs[0];
}

// ---- music

CMusicSettings::CMusicSettings(CPMPPlayer* aOwner) : mMusicPlayer(aOwner) {}

void CMusicSettings::InitSettings(MusicSettingDB* aTable) {
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings()");
  ASSERT(aTable != nullptr);
  mMusicSettingDB = aTable;
  // Each value starts as the object holds it: a missing row leaves it unchanged.
  UINT8 v = mRepeatMode;
  aTable->GetRepeat(&v);
  SetRepeatMode(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() Repeat : %d", v);
  v = mShuffle;
  aTable->GetShuffle(&v);
  SetShuffle(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() Shuffle : %d", v);
  v = mMusicOverrider;
  aTable->GetMusicOverridesOtherSounds(&v);
  SetMusicOverrider(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() MusicOverrider : %d", v);
  v = mEqualizerType;
  aTable->GetEqualizerType(&v);
  SetEqualizerType(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() EqualizerType : %d", v);
  v = mSkin;
  aTable->GetSkin(&v);
  SetSkin(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() Skin : %d", v);
  v = mAlbumart;
  aTable->GetAlbumart(&v);
  SetAlbumart(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() Albumart : %d", v);
  // SaveSettings writes the visualization back: without reading it here, the first save
  // after a start would reset the stored choice to the default.
  v = mVisualization;
  aTable->GetVisualization(&v);
  SetVisualization(v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() Visualization : %d", v);
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings() Complete~!!");
}

void CMusicSettings::SaveSettings() {
  if (!mIsSettingValueChanged || mMusicSettingDB == nullptr) return;
  mMusicSettingDB->SetRepeat(mRepeatMode);
  mMusicSettingDB->SetShuffle(mShuffle);
  mMusicSettingDB->SetMusicOverridesOtherSounds(mMusicOverrider);
  mMusicSettingDB->SetEqualizerType(mEqualizerType);
  mMusicSettingDB->SetSkin(mSkin);
  mMusicSettingDB->SetVisualization(mVisualization);
}

void CMusicSettings::SetRepeatMode(INT32 aValue) {
  if (aValue < 0 || aValue > 2) return;
  mRepeatMode = static_cast<UINT8>(aValue);
  mMusicRepeat = mRepeatMode;
  Indicator(mMusicPlayer, 5, aValue);
}

void CMusicSettings::SetShuffle(INT32 aValue) {
  if (aValue < 0 || aValue > 1) return;
  mShuffle = static_cast<UINT8>(aValue);
  Indicator(mMusicPlayer, 3, aValue);
  if (mMusicPlayer == nullptr) return;
  if (ILibraryPMP* library = mMusicPlayer->GetLibWnd()) library->SetShuffle(aValue == 0);
}

void CMusicSettings::SetMusicOverrider(INT32 aValue) {
  if (aValue < 0 || aValue > 1) return;
  mMusicOverrider = static_cast<UINT8>(aValue);
}

void CMusicSettings::SetEqualizerType(INT32 aValue) {
  if (aValue < EQ_NORMAL || aValue > EQ_SOFT) return;
  mEqualizerType = static_cast<UINT8>(aValue);
  Indicator(mMusicPlayer, 2, aValue);
  // Nothing plays yet: the engine takes the preset with the next start.
  if (mMusicPlayer == nullptr) return;
  const PMP_STATE_MACHINE state = mMusicPlayer->GetPMPState();
  if (state != PMP_STATE_NONE && state != PMP_STATE_STOP) MEI_SetEQ(mEqualizerType, nullptr);
}

void CMusicSettings::SetSkin(INT32 aValue) {
  if (aValue >= 0 && aValue <= 1) mSkin = static_cast<UINT8>(aValue);
}
void CMusicSettings::SetAlbumart(INT32 aValue) {
  if (aValue >= 0 && aValue <= 1) mAlbumart = static_cast<UINT8>(aValue);
}
void CMusicSettings::SetVisualization(INT32 aValue) {
  if (aValue >= 0 && aValue <= 4) mVisualization = static_cast<UINT8>(aValue);
}

void CMusicSettings::HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex,
                                            INT32 aParentIndex, INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32,
                                            INT32) {
  UNSIGNED main = 0;
  UNSIGNED sub = 0;
  INT32 value = 0;
  if (aEvent == ESettingPopupSavedAndClosed) {
    mIsSettingValueChanged = TRUE;
    if (aTabIndex == -1) return;
    ASSERT(aTabIndex == 0 || aTabIndex == 1);
    main = aTabIndex == 0 ? ECMD_MAIN_MUSIC_PLAYBACK : ECMD_MAIN_MUSIC_DISPLAY;
    sub = static_cast<UNSIGNED>(aParentIndex + (aTabIndex == 0 ? ECMD_PMP_REPEAT_MODE : 201));
    value = aChildIndex;
  }
  ProcessSettingPageEvent(main, sub, &value, sizeof value);
}

void CMusicSettings::ProcessSettingPageEvent(UNSIGNED, UNSIGNED aSubCmd, void* aValue, UINT) {
  if (aValue == nullptr) return;
  const INT32 v = Value(aValue);
  switch (aSubCmd) {
    case ECMD_PMP_REPEAT_MODE:
      SetRepeatMode(v);
      DBG_LINE(KGRAFIX, "[Music Player] ECMD_PMP_REPEAT_MODE was setted as %d", v);
      break;
    case ECMD_PMP_SHUFFLE:
      SetShuffle(v);
      DBG_LINE(KGRAFIX, "[Music Player] ECMD_PMP_SHUFFLE was setted as %d", v);
      break;
    case ECMD_PMP_MUSIC_OVERRIDE:
      CAppInterface::SetBGMMode(v == 0 ? EBgmEnabled : EBgmOff);
      SetMusicOverrider(v);
      DBG_LINE(KGRAFIX, "[Music Player] ECMD_PMP_MUSIC_OVERRIDE was setted as %d", v);
      break;
    case ECMD_PMP_EQUALIZER_TYPE:
      SetEqualizerType(v);
      DBG_LINE(KGRAFIX, "[Music Player] ECMD_PMP_EQUALIZER_TYPE was setted as %d", v);
      break;
    default:
      break;
  }
}

// ---- video

CMovieSettings::CMovieSettings(CPMPPlayer* aOwner)
    : mSystemBrightness(static_cast<INT32>(CLCD::bri)), mVideoPlayer(aOwner) {
  DBG_LINE(KGRAFIX, "CMovieSettings::   mSystemBrightness : %d", static_cast<int>(mSystemBrightness));
}

CMovieSettings::~CMovieSettings() {
  if (theAppInterface != nullptr) theAppInterface->SetLCDBrightness(mSystemBrightness, false);
}

void CMovieSettings::InitSettings(VideoSettingDB* aTable) {
  DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings()");
  ASSERT(aTable != nullptr);
  mVideoSettingDB = aTable;
  UINT8 v = 0;
  if (gLockStatus == 1) {
    v = mDisplayBrightness;
    aTable->GetDisplayBrightness(&v);
    SetDisplayBrightness(v);
    DBG_LINE(KGRAFIX, "[Video Player]CMovieSettings::InitSettings() DisplayBrightness : %d", v);
  }
  v = mRepeatMode;
  aTable->GetRepeatMode(&v);
  SetRepeatMode(v);
  DBG_LINE(KGRAFIX, "[Video Player]CMovieSettings::InitSettings() RepeatMode : %d", v);
  v = mCaptionSize;
  aTable->GetCaptionSize(&v);
  SetCaptionSize(v);
  DBG_LINE(KGRAFIX, "[Video Player]CMovieSettings::InitSettings() CaptionSize : %d", v);
  v = mMenuHideTime;
  aTable->GetMenuHideTime(&v);
  SetControllerHideTime(v);
  DBG_LINE(KGRAFIX, "[Video Player]CMovieSettings::InitSettings() Controller Hide Time : %d", v);
  v = mAspectRatio;
  aTable->GetAspectRatio(&v);
  SetAspectRatio(v);
  DBG_LINE(KGRAFIX, "[Video Player]CMovieSettings::InitSettings() AspectRatio : %d", v);
  // A save writes the whole row: the stored volume goes back as it was, not as the default.
  aTable->GetVolume(&mVolume);
  DBG_LINE(KGRAFIX, "[Video Player]CMovieSettings::InitSettings() Complete~!!");
}

void CMovieSettings::SaveSettings() {
  if (mIsSettingValueChanged && mVideoSettingDB != nullptr) mVideoSettingDB->SetSettings(this);
}

void CMovieSettings::SetRepeatMode(INT32 aValue) {
  if (aValue < 0 || aValue > 2) return;
  mRepeatMode = static_cast<UINT8>(aValue);
  mMovieRepeat = mRepeatMode;
}

void CMovieSettings::SetCaptionSize(INT32 aValue) {
  if (aValue < 0 || aValue > 2) return;
  mCaptionSize = static_cast<UINT8>(aValue);
  if (mCaptionViewer != nullptr) mCaptionViewer->SetCaptionFont(CaptionSizeFont(mCaptionSize), kCaptionColour);
}

void CMovieSettings::SetControllerHideTime(INT32 aValue) {
  if (aValue < 0 || aValue > 3) return;
  mMenuHideTime = static_cast<UINT8>(aValue);
  if (CControlPanel* panel = Panel(mVideoPlayer)) panel->ResetHideTime(MenuHideTimeMs(mMenuHideTime));
}

void CMovieSettings::SetDisplayBrightness(INT32 aValue) {
  if (aValue < 0 || aValue > 5) return;
  mDisplayBrightness = static_cast<UINT8>(aValue);
  // The two lowest steps share the lowest backlight level that still shows a picture.
  const int level = aValue < 2 ? 2 : aValue + 1;
  if (theAppInterface != nullptr) theAppInterface->SetLCDBrightness(level, false);
}

void CMovieSettings::SetAspectRatio(INT32 aValue) {
  if (aValue < 0 || aValue > 3) return;
  mAspectRatio = static_cast<UINT8>(aValue);
  static constexpr UINT32 kModes[] = {VEI_SCREEN_ORIGINAL, VEI_SCREEN_WIDE, VEI_SCREEN_FULL};
  if (aValue < 3) VEI_ChangeScreenMode(kModes[aValue]);
}

void CMovieSettings::HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex,
                                            INT32 aParentIndex, INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32,
                                            INT32) {
  UNSIGNED main = 0;
  UNSIGNED sub = 0;
  INT32 value = 0;
  if (aEvent == ESettingPopupSavedAndClosed) {
    mIsSettingValueChanged = TRUE;
    if (aTabIndex == -1) return;
    ASSERT(aTabIndex == 0);
    main = ECMD_MAIN_MOVIE_DISPLAY;
    sub = static_cast<UNSIGNED>(aParentIndex + ECMD_PMP_VIDEO_REPEATE_MODE);
    value = aChildIndex;
  } else if (aEvent == ESettingWndClosed && mVideoPlayer != nullptr) {
    CPMPPlayer* player = mVideoPlayer;
    CCommandStack& stack = player->mCommandStack;
    if (stack.IsStacked() && stack.Sub() == ECMD_PMP_PLAY && !player->mAppLock && player->mCmdHandler != nullptr) {
      player->mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
      stack.ResetStack(FALSE);
    }
    if (CControlPanel* panel = Panel(player)) panel->UnHideWindow();
    // The hidden page keeps the toolkit's focus: the player takes the keys back.
    if (player->mWindow != nullptr) TK_Set_Focus(player->mWindow);
    player->mVideoMainActive = TRUE;
    gIndMainWndFlag = true;
  }
  ProcessSettingPageEvent(main, sub, &value, sizeof value);
}

void CMovieSettings::ProcessSettingPageEvent(UNSIGNED, UNSIGNED aSubCmd, void* aValue, UINT) {
  if (aValue == nullptr) return;
  const INT32 v = Value(aValue);
  switch (aSubCmd) {
    case ECMD_PMP_VIDEO_REPEATE_MODE:
      SetRepeatMode(v);
      DBG_LINE(KGRAFIX, "[PMP Player] ECMD_PMP_VIDEO_REPEATE_MODE was setted as %d", v);
      break;
    case ECMD_PMP_CAPTION_SIZE:
      SetCaptionSize(v);
      DBG_LINE(KGRAFIX, "[PMP Player] ECMD_PMP_CAPTION_SIZE was setted as %d", v);
      break;
    case ECMD_PMP_MENUHIDE_TIME:
      SetControllerHideTime(v);
      DBG_LINE(KGRAFIX, "[PMP Player] ECMD_PMP_MENUHIDE_TIME was setted as %d", v);
      break;
    case ECMD_PMP_BRIGHTNESS:
      SetDisplayBrightness(v);
      DBG_LINE(KGRAFIX, "[PMP Player] ECMD_PMP_BRIGHTNESS was setted as %d", v);
      break;
    case ECMD_PMP_ASPECT_RATIO:
      SetAspectRatio(v);
      DBG_LINE(KGRAFIX, "[PMP Player] ECMD_PMP_ASPECT_RATIO was setted as %d", v);
      break;
    default:
      break;
  }
}
