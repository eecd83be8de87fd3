// The one-row settings tables of the applications: single values by column, whole records
// through the applications' settings objects. Getters leave their out-arguments as they were
// when the row is missing, so callers preset them.

#pragma once

#include <string>

#include "FSDB/MediaDB/SettingRecords.h"
#include "base/base/types.h"

class MusicSettingDB {
 public:
  UINT16 SetEqualizerType(UINT8 v);
  UINT16 GetEqualizerType(UINT8* v);
  UINT16 SetRepeat(UINT8 v);
  UINT16 GetRepeat(UINT8* v);
  UINT16 SetVolume(UINT8 v);
  UINT16 GetVolume(UINT8* v);
  UINT16 SetShuffle(UINT8 v);
  UINT16 GetShuffle(UINT8* v);
  UINT16 SetMusicOverridesOtherSounds(UINT8 v);
  UINT16 GetMusicOverridesOtherSounds(UINT8* v);
  UINT16 SetVisualization(UINT8 v);
  UINT16 GetVisualization(UINT8* v);
  UINT16 SetSkin(UINT8 v);
  UINT16 GetSkin(UINT8* v);
  UINT16 SetAlbumart(UINT8 v);
  UINT16 GetAlbumart(UINT8* v);
  UINT16 SetListBy(UINT8 v);
  UINT16 GetListBy(UINT8* v);
  UINT16 SetSettings(MusicSettingRecord* s);
  // The eight player values; no other field of *s is written.
  UINT16 GetSettings(MusicSettingRecord* s);
};

class VideoSettingDB {
 public:
  UINT16 SetRepeatMode(UINT8 v);
  UINT16 GetRepeatMode(UINT8* v);
  UINT16 SetCaptionSize(UINT8 v);
  UINT16 GetCaptionSize(UINT8* v);
  UINT16 SetMenuHideTime(UINT8 v);
  UINT16 GetMenuHideTime(UINT8* v);
  UINT16 SetAspectRatio(UINT8 v);
  UINT16 GetAspectRatio(UINT8* v);
  UINT16 SetVolume(UINT8 v);
  UINT16 GetVolume(UINT8* v);
  UINT16 SetDisplayBrightness(UINT8 v);
  UINT16 GetDisplayBrightness(UINT8* v);
  UINT16 SetListBy(UINT8 v);
  UINT16 GetListBy(UINT8* v);
  UINT16 SetSettings(VideoSettingRecord* s);
  UINT16 GetSettings(VideoSettingRecord* s);
};

class CameraSettingDB {
 public:
  UINT16 SetQuality(UINT8 v);
  UINT16 GetQuality(UINT8* v);
  UINT16 SetExposureMetering(UINT8 v);
  UINT16 GetExposureMetering(UINT8* v);
  UINT16 SetNightShot(UINT8 v);
  UINT16 GetNightShot(UINT8* v);
  UINT16 SetSingleShotMode(UINT8 v);
  UINT16 GetSingleShotMode(UINT8* v);
  UINT16 SetShutterSound(UINT8 v);
  UINT16 GetShutterSound(UINT8* v);
  UINT16 SetZoomSound(UINT8 v);
  UINT16 GetZoomSound(UINT8* v);
  UINT16 SetBrightnessSound(UINT8 v);
  UINT16 GetBrightnessSound(UINT8* v);
  UINT16 SetDefaultStorage(UINT8 v);
  UINT16 GetDefaultStorage(UINT8* v);
  UINT16 SetSettings(CCamSettings* s);
  // Clears *s first.
  UINT16 GetSettings(CCamSettings* s);
  UINT16 SetDefaultName(const UNICHAR* name);
  // A buffer of at least 30 characters; a longer stored name is cut.
  UINT16 GetDefaultName(UNICHAR* name);
};

class CameraOptionDB {
 public:
  UINT16 SetSize(UINT8 v);
  UINT16 GetSize(UINT8* v);
  UINT16 SetDisplay(UINT8 v);
  UINT16 GetDisplay(UINT8* v);
  UINT16 SetISO(UINT8 v);
  UINT16 GetISO(UINT8* v);
  UINT16 SetWhiteBalance(UINT8 v);
  UINT16 GetWhiteBalance(UINT8* v);
  UINT16 SetOptions(CCamOptions* o);
  UINT16 GetOptions(CCamOptions* o);
};

class CamcorderSettingDB {
 public:
  UINT16 SetQuality(UINT8 v);
  UINT16 GetQuality(UINT8* v);
  UINT16 SetDefaultStorage(UINT8 v);
  UINT16 GetDefaultStorage(UINT8* v);
  UINT16 SetSettings(CRecordSettings* s);
  UINT16 GetSettings(CRecordSettings* s);
  UINT16 SetDefaultName(const UNICHAR* name);
  UINT16 GetDefaultName(UNICHAR* name);
};

class CamcorderOptionDB {
 public:
  UINT16 SetSize(UINT8 v);
  UINT16 GetSize(UINT8* v);
  UINT16 GetSaveMode(UINT8* v);
  UINT16 SetDisplay(UINT8 v);
  UINT16 GetDisplay(UINT8* v);
  UINT16 SetRecordAudio(UINT8 v);
  UINT16 GetRecordAudio(UINT8* v);
  UINT16 SetWhiteBalance(UINT8 v);
  UINT16 GetWhiteBalance(UINT8* v);
  UINT16 SetOptions(CRecordOptions* o);
  UINT16 GetOptions(CRecordOptions* o);
};

class AlbumSettingDB {
 public:
  UINT16 SetBrightness(UINT8 v);
  UINT16 GetBrightness(UINT8* v);
  UINT16 SetHideTime(UINT16 v);
  UINT16 GetHideTime(UINT16* v);
  UINT16 SetTimePerSlideshow(UINT16 v);
  UINT16 GetTimePerSlideshow(UINT16* v);
  UINT16 SetSettings(CAlbumSettingInfo* s);
  UINT16 GetSettings(CAlbumSettingInfo* s);
  UINT16 SetLastWallPaperPathName(const UNICHAR* path);
  // A buffer of at least 512 characters, left as it was while none was set.
  UINT16 GetLastWallPaperPathName(UNICHAR* path);
};

class AlbumOptionDB {
 public:
  UINT16 SetViewBy(UINT8 v);
  UINT16 GetViewBy(UINT8* v);
  UINT16 SetFavouriteViewBy(UINT8 v);
  UINT16 GetFavouriteViewBy(UINT8* v);
  UINT16 SetListBy(UINT8 v);
  UINT16 GetListBy(UINT8* v);
  UINT16 SetFavouriteListBy(UINT8 v);
  UINT16 GetFavouriteListBy(UINT8* v);
  UINT16 SetLibrary(UINT8 v);
  UINT16 GetLibrary(UINT8* v);
  UINT16 SetOptions(CAlbumOptionInfo* o);
  UINT16 GetOptions(CAlbumOptionInfo* o);
};

class FileViewerSettingDB {
 public:
  UINT16 SetPanning(UINT8 v);
  UINT16 GetPanning(UINT8* v);
  UINT16 SetReflow(UINT8 v);
  UINT16 GetReflow(UINT8* v);
  UINT16 SetMapOn(UINT8 v);
  UINT16 GetMapOn(UINT8* v);
  UINT16 SetController(UINT8 v);
  UINT16 GetController(UINT8* v);
  UINT16 SetSettings(FileViewerSettingRecord* s);
  UINT16 GetSettings(FileViewerSettingRecord* s);
  UINT16 SetLastOpenedFile(const UNICHAR* path, UINT8 agentType);
  // A path buffer of at least 512 characters, left as it was while none was set.
  UINT16 GetLastOpenedFile(UNICHAR* path, UINT8* agentType);
  UINT16 SetCPFileTempPath(const std::u16string& path);
  UINT16 GetCPFileTempPath(std::u16string& path);
};
