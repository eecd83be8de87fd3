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

// ---- each player's rows

namespace {

using MusicRows = TPlayerSettings<CMusicSettings, MusicSettingRecord, MusicSettingDB>;
using M = CMusicSettings;
using MT = MusicSettingDB;

// SaveSettings writes the visualization back: without reading it here, the first save after a
// start would reset the stored choice to the default.
constexpr MusicRows::LoadRow kMusicLoad[] = {
    {&MT::GetRepeat, &M::mRepeatMode, &M::SetRepeatMode, "Repeat"},
    {&MT::GetShuffle, &M::mShuffle, &M::SetShuffle, "Shuffle"},
    {&MT::GetMusicOverridesOtherSounds, &M::mMusicOverrider, &M::SetMusicOverrider, "MusicOverrider"},
    {&MT::GetEqualizerType, &M::mEqualizerType, &M::SetEqualizerType, "EqualizerType"},
    {&MT::GetSkin, &M::mSkin, &M::SetSkin, "Skin"},
    {&MT::GetAlbumart, &M::mAlbumart, &M::SetAlbumart, "Albumart"},
    {&MT::GetVisualization, &M::mVisualization, &M::SetVisualization, "Visualization"},
};
// The playback tab's rows stand for the sub-commands from repeat on; the display tab's change
// nothing here.
constexpr MusicRows::PageTab kMusicTabs[] = {
    {ECMD_MAIN_MUSIC_PLAYBACK, ECMD_PMP_REPEAT_MODE},
    {ECMD_MAIN_MUSIC_DISPLAY, 201},
};
constexpr MusicRows::PageRow kMusicPage[] = {
    {ECMD_PMP_REPEAT_MODE, &M::SetRepeatMode, "ECMD_PMP_REPEAT_MODE"},
    {ECMD_PMP_SHUFFLE, &M::SetShuffle, "ECMD_PMP_SHUFFLE"},
    {ECMD_PMP_MUSIC_OVERRIDE, &M::ChooseMusicOverrider, "ECMD_PMP_MUSIC_OVERRIDE"},
    {ECMD_PMP_EQUALIZER_TYPE, &M::SetEqualizerType, "ECMD_PMP_EQUALIZER_TYPE"},
};

using MovieRows = TPlayerSettings<CMovieSettings, VideoSettingRecord, VideoSettingDB>;
using V = CMovieSettings;
using VT = VideoSettingDB;

// The brightness is read only while the phone is unlocked; the others always.
constexpr MovieRows::LoadRow kMovieBrightness[] = {
    {&VT::GetDisplayBrightness, &V::mDisplayBrightness, &V::SetDisplayBrightness, "DisplayBrightness"},
};
constexpr MovieRows::LoadRow kMovieLoad[] = {
    {&VT::GetRepeatMode, &V::mRepeatMode, &V::SetRepeatMode, "RepeatMode"},
    {&VT::GetCaptionSize, &V::mCaptionSize, &V::SetCaptionSize, "CaptionSize"},
    {&VT::GetMenuHideTime, &V::mMenuHideTime, &V::SetControllerHideTime, "Controller Hide Time"},
    {&VT::GetAspectRatio, &V::mAspectRatio, &V::SetAspectRatio, "AspectRatio"},
};
constexpr MovieRows::PageTab kMovieTabs[] = {{ECMD_MAIN_MOVIE_DISPLAY, ECMD_PMP_VIDEO_REPEATE_MODE}};
constexpr MovieRows::PageRow kMoviePage[] = {
    {ECMD_PMP_VIDEO_REPEATE_MODE, &V::SetRepeatMode, "ECMD_PMP_VIDEO_REPEATE_MODE"},
    {ECMD_PMP_CAPTION_SIZE, &V::SetCaptionSize, "ECMD_PMP_CAPTION_SIZE"},
    {ECMD_PMP_MENUHIDE_TIME, &V::SetControllerHideTime, "ECMD_PMP_MENUHIDE_TIME"},
    {ECMD_PMP_BRIGHTNESS, &V::SetDisplayBrightness, "ECMD_PMP_BRIGHTNESS"},
    {ECMD_PMP_ASPECT_RATIO, &V::SetAspectRatio, "ECMD_PMP_ASPECT_RATIO"},
};

}  // namespace

// ---- music

CMusicSettings::CMusicSettings(CPMPPlayer* aOwner)
    : Base(aOwner, kMusicTabs, kMusicPage, "CMusicSettings::InitSettings()", "[Music Player]") {}

void CMusicSettings::LoadValues(MusicSettingDB* aTable) { Load(aTable, kMusicLoad); }

void CMusicSettings::Save(MusicSettingDB& aTable) {
  aTable.SetRepeat(mRepeatMode);
  aTable.SetShuffle(mShuffle);
  aTable.SetMusicOverridesOtherSounds(mMusicOverrider);
  aTable.SetEqualizerType(mEqualizerType);
  aTable.SetSkin(mSkin);
  aTable.SetVisualization(mVisualization);
}

void CMusicSettings::SetRepeatMode(INT32 aValue) {
  if (aValue < 0 || aValue > 2) return;
  mRepeatMode = static_cast<UINT8>(aValue);
  mMusicRepeat = mRepeatMode;
  Indicator(mOwner, 5, aValue);
}

void CMusicSettings::SetShuffle(INT32 aValue) {
  if (aValue < 0 || aValue > 1) return;
  mShuffle = static_cast<UINT8>(aValue);
  Indicator(mOwner, 3, aValue);
  if (mOwner == nullptr) return;
  if (ILibraryPMP* library = mOwner->GetLibWnd()) library->SetShuffle(aValue == 0);
}

void CMusicSettings::SetMusicOverrider(INT32 aValue) {
  if (aValue < 0 || aValue > 1) return;
  mMusicOverrider = static_cast<UINT8>(aValue);
}

void CMusicSettings::ChooseMusicOverrider(INT32 aValue) {
  CAppInterface::SetBGMMode(aValue == 0 ? EBgmEnabled : EBgmOff);
  SetMusicOverrider(aValue);
}

void CMusicSettings::SetEqualizerType(INT32 aValue) {
  if (aValue < EQ_NORMAL || aValue > EQ_SOFT) return;
  mEqualizerType = static_cast<UINT8>(aValue);
  Indicator(mOwner, 2, aValue);
  // Nothing plays yet: the engine takes the preset with the next start.
  if (mOwner == nullptr) return;
  const PMP_STATE_MACHINE state = mOwner->GetPMPState();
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

// ---- video

CMovieSettings::CMovieSettings(CPMPPlayer* aOwner)
    : Base(aOwner, kMovieTabs, kMoviePage, "[Video Player]CMovieSettings::InitSettings()", "[PMP Player]"),
      mSystemBrightness(static_cast<INT32>(CLCD::bri)) {
  DBG_LINE(KGRAFIX, "CMovieSettings::   mSystemBrightness : %d", static_cast<int>(mSystemBrightness));
}

CMovieSettings::~CMovieSettings() {
  if (theAppInterface != nullptr) theAppInterface->SetLCDBrightness(mSystemBrightness, false);
}

void CMovieSettings::LoadValues(VideoSettingDB* aTable) {
  if (gLockStatus == 1) Load(aTable, kMovieBrightness);
  Load(aTable, kMovieLoad);
  // A save writes the whole row: the stored volume goes back as it was, not as the default.
  aTable->GetVolume(&mVolume);
}

void CMovieSettings::Save(VideoSettingDB& aTable) { aTable.SetSettings(this); }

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
  if (CControlPanel* panel = Panel(mOwner)) panel->ResetHideTime(MenuHideTimeMs(mMenuHideTime));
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

void CMovieSettings::OnPageClosed() {
  CPMPPlayer* player = mOwner;
  if (player == nullptr) return;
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
