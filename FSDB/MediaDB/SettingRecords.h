// The settings records the applications hand to the settings tables whole: the fields these
// tables store, one byte each unless said otherwise. The applications' own objects carry them.

#pragma once

#include "base/base/types.h"

// The music player's row. The player's settings object carries it (and applies it), so the table
// reads into and writes from the object whole.
struct MusicSettingRecord {
  UINT8 mEqualizerType = 0;  // the engine's EQ_NORMAL
  UINT8 mRepeatMode = 0;
  UINT8 mVolume = 7;
  UINT8 mShuffle = 1;
  UINT8 mMusicOverrider = 0;
  UINT8 mVisualization = 0;
  UINT8 mSkin = 0;
  UINT8 mAlbumart = 0;
};

// The video player's row, carried by its settings object in the same way.
struct VideoSettingRecord {
  UINT8 mRepeatMode = 0;
  UINT8 mCaptionSize = 0;
  UINT8 mMenuHideTime = 0;
  UINT8 mAspectRatio = 0;
  UINT8 mVolume = 7;
  UINT8 mDisplayBrightness = 5;
};

struct CCamSettings {
  UINT8 Quality = 0;
  UINT8 ExposureMetering = 0;
  UINT8 NightShot = 0;
  UINT8 SingleShotMode = 0;
  UINT8 ShutterSound = 0;
  UINT8 ZoomSound = 0;
  UINT8 BrightnessSound = 0;
  UINT8 DefaultStorage = 0;
  UNICHAR DefaultName[30] = {};
};

struct CCamOptions {
  UINT8 Size = 0;
  UINT8 Display = 0;
  UINT8 ISO = 0;
  UINT8 WhiteBalance = 0;
};

struct CRecordSettings {
  UINT8 Quality = 0;
  UINT8 DefaultStorage = 0;
  UNICHAR DefaultName[30] = {};
};

struct CRecordOptions {
  UINT8 Size = 0;
  UINT8 RecordingMode = 0;
  UINT8 Display = 0;
  UINT8 RecordAudio = 0;
  UINT8 WhiteBalance = 0;
};

struct CAlbumSettingInfo {
  UINT8 mBrightness = 0;
  UINT16 mHideTime = 0;
  UINT16 mTimePerSlideshow = 0;
};

struct CAlbumOptionInfo {
  UINT8 mViewBy = 0;
  UINT8 mFavouriteViewBy = 0;
  UINT8 mListBy = 0;
  UINT8 mFavouriteListBy = 0;
  UINT8 mLibrary = 0;
};

// The document viewer's choices, 0 = on for the last three, carried by the documents
// application's settings object (whose settings page reads them).
struct FileViewerSettingRecord {
  UINT8 Panning = 0;  // 30 pixels
  UINT8 Reflow = 0;
  UINT8 MapOn = 0;
  UINT8 Controller = 0;
};
