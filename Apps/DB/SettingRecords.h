// The settings records the applications hand to the settings tables whole: the fields these
// tables store, one byte each unless said otherwise. The applications' own objects carry them.

#pragma once

#include "base/base/types.h"

// The music and video players' settings are objects of the players (Apps/VideoPlayer/AppUI)
// that the tables read into and write from whole.
class CMusicSettings;
class CMovieSettings;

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

// The document viewer's settings are an object of the documents application (Apps/EBook) that
// the table reads into and writes from whole.
class CEbookSettings;
