// The music and video players' user settings: loaded from the media database's one-row
// settings tables when a player opens, applied to the running player at once (panel icons,
// library shuffle, music equaliser, movie screen mode, caption font, panel hide time,
// backlight), changed through the player's settings page and written back when the player
// saves them. Out-of-range values are ignored and leave the stored value as it was.

#pragma once

#include "Apps/Common/inc/PlayerSettingTable.h"
#include "FSDB/MediaDB/SettingRecords.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/types.h"
#include "platform/grafix/grafix.h"

class CPMPPlayer;
class MusicSettingDB;
class VideoSettingDB;

// Sub-commands the settings page's rows stand for.
inline constexpr UNSIGNED ECMD_MAIN_MUSIC_PLAYBACK = 0x0801F01A;
inline constexpr UNSIGNED ECMD_MAIN_MUSIC_DISPLAY = 0x0801F01B;
inline constexpr UNSIGNED ECMD_MAIN_MOVIE_DISPLAY = 0x0804F01E;
enum SettingSubCommand : INT32 {
  ECMD_PMP_REPEAT_MODE = 194,
  ECMD_PMP_SHUFFLE = 195,
  ECMD_PMP_MUSIC_OVERRIDE = 196,
  ECMD_PMP_EQUALIZER_TYPE = 197,
  ECMD_PMP_VIDEO_REPEATE_MODE = 209,
  ECMD_PMP_CAPTION_SIZE = 210,
  ECMD_PMP_MENUHIDE_TIME = 211,
  ECMD_PMP_BRIGHTNESS = 212,
  ECMD_PMP_ASPECT_RATIO = 213,
};

// The caption font of each caption size (0 normal, 1 small, 2 large). The caption viewer's
// first load and a change on the settings page go by this one table, so a clip's captions
// keep their size whichever way it was set. Another value gives the normal font.
fontRcd* CaptionSizeFont(UINT8 aSize);
inline constexpr UINT16 kCaptionColour = 0xFFFF;

// Whoever draws the captions takes their font from here.
class MCaptionFont {
 public:
  virtual ~MCaptionFont() = default;
  virtual void SetCaptionFont(fontRcd* aFont, UINT16 aColour) = 0;
};

// The table's default equaliser is the engine's normal one.
static_assert(MusicSettingRecord{}.mEqualizerType == EQ_NORMAL);

class CMusicSettings : public TPlayerSettings<CMusicSettings, MusicSettingRecord, MusicSettingDB> {
 public:
  explicit CMusicSettings(CPMPPlayer* aOwner = nullptr);
  ~CMusicSettings() override = default;

  void SetRepeatMode(INT32 aValue);
  void SetShuffle(INT32 aValue);
  void SetMusicOverrider(INT32 aValue);
  // The page's choice of "music overrides other sounds" also sets the background-music mode.
  void ChooseMusicOverrider(INT32 aValue);
  void SetEqualizerType(INT32 aValue);
  void SetSkin(INT32 aValue);
  void SetAlbumart(INT32 aValue);
  void SetVisualization(INT32 aValue);
  UINT8 GetEqualizerType() const { return mEqualizerType; }

 private:
  using Base = TPlayerSettings<CMusicSettings, MusicSettingRecord, MusicSettingDB>;
  friend Base;
  void LoadValues(MusicSettingDB* aTable);
  void Save(MusicSettingDB& aTable);
};

class CMovieSettings : public TPlayerSettings<CMovieSettings, VideoSettingRecord, VideoSettingDB> {
 public:
  explicit CMovieSettings(CPMPPlayer* aOwner = nullptr);
  // Gives the backlight back the level it had when the object was made.
  ~CMovieSettings() override;

  // The captions of the clip playing, if it has any; none between clips.
  void SetCaptionViewer(MCaptionFont* aViewer) { mCaptionViewer = aViewer; }

  void SetRepeatMode(INT32 aValue);
  void SetCaptionSize(INT32 aValue);
  void SetControllerHideTime(INT32 aValue);
  void SetDisplayBrightness(INT32 aValue);
  void SetAspectRatio(INT32 aValue);

  UINT8 mPrivacyMode = 0;
  UINT8 mAfterFileEnds = 0;
  INT32 mSystemBrightness;

 private:
  using Base = TPlayerSettings<CMovieSettings, VideoSettingRecord, VideoSettingDB>;
  friend Base;
  void LoadValues(VideoSettingDB* aTable);
  void Save(VideoSettingDB& aTable);
  // The closed page gives the player back its keys and runs a play that waited for it.
  void OnPageClosed();

  MCaptionFont* mCaptionViewer = nullptr;
};

// The control panel's hide time of a stored menu hide time (0-3). A damaged value gives the
// shortest time rather than stopping the player.
UNSIGNED MenuHideTimeMs(UINT8 aValue);
