#include "FSDB/MediaDB/SettingDB.h"


#include "FSDB/MediaDB/DBAccess.h"

UINT16 MusicSettingDB::SetEqualizerType(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetEqualizerType", "UPDATE MusicSetting SET EQ=%d", v);
}
UINT16 MusicSettingDB::GetEqualizerType(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetEqualizerType", "SELECT EQ FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetRepeat(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetRepeat", "UPDATE MusicSetting SET Repeat=%d", v);
}
UINT16 MusicSettingDB::GetRepeat(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetRepeat", "SELECT Repeat FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetVolume(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetVolume", "UPDATE MusicSetting SET Volume=%d", v);
}
UINT16 MusicSettingDB::GetVolume(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetVolume", "SELECT Volume FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetShuffle(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetShuffle", "UPDATE MusicSetting SET Shuffle=%d", v);
}
UINT16 MusicSettingDB::GetShuffle(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetShuffle", "SELECT Shuffle FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetMusicOverridesOtherSounds(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetMusicOverridesOtherSounds", "UPDATE MusicSetting SET MOverrides=%d", v);
}
UINT16 MusicSettingDB::GetMusicOverridesOtherSounds(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetMusicOverridesOtherSounds", "SELECT MOverrides FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetVisualization(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetVisualization", "UPDATE MusicSetting SET Visual=%d", v);
}
UINT16 MusicSettingDB::GetVisualization(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetVisualization", "SELECT Visual FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetSkin(UINT8 v) { return SetByte(KDB_MUSIC, "SetSkin", "UPDATE MusicSetting SET Skin=%d", v); }
UINT16 MusicSettingDB::GetSkin(UINT8* v) { return GetByte(KDB_MUSIC, "GetSkin", "SELECT Skin FROM MusicSetting", v); }
UINT16 MusicSettingDB::SetAlbumart(UINT8 v) {
  return SetByte(KDB_MUSIC, "SetAlbumart", "UPDATE MusicSetting SET AlbumArt=%d", v);
}
UINT16 MusicSettingDB::GetAlbumart(UINT8* v) {
  return GetByte(KDB_MUSIC, "GetAlbumart", "SELECT AlbumArt FROM MusicSetting", v);
}
UINT16 MusicSettingDB::SetListBy(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetListBy", "UPDATE MusicSetting SET ListBy=%d", v);
}
UINT16 MusicSettingDB::GetListBy(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetListBy", "SELECT ListBy FROM MusicSetting", v);
}
UINT16 VideoSettingDB::SetRepeatMode(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetRepeatMode", "UPDATE VideoSetting SET RepeatMode=%d", v);
}
UINT16 VideoSettingDB::GetRepeatMode(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetRepeatMode", "SELECT RepeatMode FROM VideoSetting", v);
}
UINT16 VideoSettingDB::SetCaptionSize(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetCaptionSize", "UPDATE VideoSetting SET CaptionSize=%d", v);
}
UINT16 VideoSettingDB::GetCaptionSize(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetCaptionSize", "SELECT CaptionSize FROM VideoSetting", v);
}
UINT16 VideoSettingDB::SetMenuHideTime(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetMenuHideTime", "UPDATE VideoSetting SET MenuHideTime=%d", v);
}
UINT16 VideoSettingDB::GetMenuHideTime(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetMenuHideTime", "SELECT MenuHideTime FROM VideoSetting", v);
}
UINT16 VideoSettingDB::SetAspectRatio(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetAspectRatio", "UPDATE VideoSetting SET AspectRatio=%d", v);
}
UINT16 VideoSettingDB::GetAspectRatio(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetAspectRatio", "SELECT AspectRatio FROM VideoSetting", v);
}
UINT16 VideoSettingDB::SetVolume(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetVolume", "UPDATE VideoSetting SET Volume=%d", v);
}
UINT16 VideoSettingDB::GetVolume(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetVolume", "SELECT Volume FROM VideoSetting", v);
}
UINT16 VideoSettingDB::SetDisplayBrightness(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetDisplayBrightness", "UPDATE VideoSetting SET DisplayBrightness=%d", v);
}
UINT16 VideoSettingDB::GetDisplayBrightness(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetDisplayBrightness", "SELECT DisplayBrightness FROM VideoSetting", v);
}
UINT16 VideoSettingDB::SetListBy(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetListBy", "UPDATE VideoSetting SET ListBy=%d", v);
}
UINT16 VideoSettingDB::GetListBy(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetListBy", "SELECT ListBy FROM VideoSetting", v);
}
UINT16 CameraSettingDB::SetQuality(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetQuality", "UPDATE CameraSetting SET Quality=%d", v);
}
UINT16 CameraSettingDB::GetQuality(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetQuality", "SELECT Quality FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetExposureMetering(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetExposureMetering", "UPDATE CameraSetting SET Exposure=%d", v);
}
UINT16 CameraSettingDB::GetExposureMetering(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetExposureMetering", "SELECT Exposure FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetNightShot(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetNightShot", "UPDATE CameraSetting SET NightShot=%d", v);
}
UINT16 CameraSettingDB::GetNightShot(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetNightShot", "SELECT NightShot FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetSingleShotMode(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetSingleShotMode", "UPDATE CameraSetting SET SingleShotMode=%d", v);
}
UINT16 CameraSettingDB::GetSingleShotMode(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetSingleShotMode", "SELECT SingleShotMode FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetShutterSound(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetShutterSound", "UPDATE CameraSetting SET ShutterSound=%d", v);
}
UINT16 CameraSettingDB::GetShutterSound(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetShutterSound", "SELECT ShutterSound FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetZoomSound(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetZoomSound", "UPDATE CameraSetting SET ZoomSound=%d", v);
}
UINT16 CameraSettingDB::GetZoomSound(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetZoomSound", "SELECT ZoomSound FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetBrightnessSound(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetBrightnessSound", "UPDATE CameraSetting SET BrightnessSound=%d", v);
}
UINT16 CameraSettingDB::GetBrightnessSound(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetBrightnessSound", "SELECT BrightnessSound FROM CameraSetting", v);
}
UINT16 CameraSettingDB::SetDefaultStorage(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetDefaultStorage", "UPDATE CameraSetting SET Storage=%d", v);
}
UINT16 CameraSettingDB::GetDefaultStorage(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetDefaultStorage", "SELECT Storage FROM CameraSetting", v);
}
UINT16 CameraOptionDB::SetSize(UINT8 v) { return SetByte(KDB_CAMERA, "SetSize", "UPDATE CameraOption SET Size=%d", v); }
UINT16 CameraOptionDB::GetSize(UINT8* v) { return GetByte(KDB_CAMERA, "GetSize", "SELECT Size FROM CameraOption", v); }
UINT16 CameraOptionDB::SetDisplay(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetDisplay", "UPDATE CameraOption SET Display=%d", v);
}
UINT16 CameraOptionDB::GetDisplay(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetDisplay", "SELECT Display FROM CameraOption", v);
}
UINT16 CameraOptionDB::SetISO(UINT8 v) { return SetByte(KDB_CAMERA, "SetISO", "UPDATE CameraOption SET ISO=%d", v); }
UINT16 CameraOptionDB::GetISO(UINT8* v) { return GetByte(KDB_CAMERA, "GetISO", "SELECT ISO FROM CameraOption", v); }
UINT16 CameraOptionDB::SetWhiteBalance(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetWhiteBalance", "UPDATE CameraOption SET WB=%d", v);
}
UINT16 CameraOptionDB::GetWhiteBalance(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetWhiteBalance", "SELECT WB FROM CameraOption", v);
}
UINT16 CamcorderSettingDB::SetQuality(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetQuality", "UPDATE CamcorderSetting SET Quality=%d", v);
}
UINT16 CamcorderSettingDB::GetQuality(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetQuality", "SELECT Quality FROM CamcorderSetting", v);
}
UINT16 CamcorderSettingDB::SetDefaultStorage(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetDefaultStorage", "UPDATE CamcorderSetting SET Storage=%d", v);
}
UINT16 CamcorderSettingDB::GetDefaultStorage(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetDefaultStorage", "SELECT Storage FROM CamcorderSetting", v);
}
UINT16 CamcorderOptionDB::SetSize(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetSize", "UPDATE CamcorderOption SET Size=%d", v);
}
UINT16 CamcorderOptionDB::GetSize(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetSize", "SELECT Size FROM CamcorderOption", v);
}
UINT16 CamcorderOptionDB::GetSaveMode(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetSaveMode", "SELECT RecordingMode FROM CamcorderOption", v);
}
UINT16 CamcorderOptionDB::SetDisplay(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetDisplay", "UPDATE CamcorderOption SET Display=%d", v);
}
UINT16 CamcorderOptionDB::GetDisplay(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetDisplay", "SELECT Display FROM CamcorderOption", v);
}
UINT16 CamcorderOptionDB::SetRecordAudio(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetRecordAudio", "UPDATE CamcorderOption SET RecordAudio=%d", v);
}
UINT16 CamcorderOptionDB::GetRecordAudio(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetRecordAudio", "SELECT RecordAudio FROM CamcorderOption", v);
}
UINT16 CamcorderOptionDB::SetWhiteBalance(UINT8 v) {
  return SetByte(KDB_CAMERA, "SetWhiteBalance", "UPDATE CamcorderOption SET WB=%d", v);
}
UINT16 CamcorderOptionDB::GetWhiteBalance(UINT8* v) {
  return GetByte(KDB_CAMERA, "GetWhiteBalance", "SELECT WB FROM CamcorderOption", v);
}
UINT16 AlbumSettingDB::SetBrightness(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetBrightness", "UPDATE AlbumSetting SET Brightness=%d", v);
}
UINT16 AlbumSettingDB::GetBrightness(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetBrightness", "SELECT Brightness FROM AlbumSetting", v);
}
UINT16 AlbumSettingDB::SetHideTime(UINT16 v) {
  return SetByte(KDB_LISTBY, "SetHideTime", "UPDATE AlbumSetting SET HideTime=%d", v);
}
UINT16 AlbumSettingDB::GetHideTime(UINT16* v) {
  return GetWord(KDB_LISTBY, "GetHideTime", "SELECT HideTime FROM AlbumSetting", v);
}
UINT16 AlbumSettingDB::SetTimePerSlideshow(UINT16 v) {
  return SetByte(KDB_LISTBY, "SetTimePerSlideshow", "UPDATE AlbumSetting SET TimePerSlideshow=%d", v);
}
UINT16 AlbumSettingDB::GetTimePerSlideshow(UINT16* v) {
  return GetWord(KDB_LISTBY, "GetTimePerSlideshow", "SELECT TimePerSlideshow FROM AlbumSetting", v);
}
UINT16 AlbumOptionDB::SetViewBy(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetViewBy", "UPDATE AlbumOption SET ViewBy=%d", v);
}
UINT16 AlbumOptionDB::GetViewBy(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetViewBy", "SELECT ViewBy FROM AlbumOption", v);
}
UINT16 AlbumOptionDB::SetFavouriteViewBy(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetFavouriteViewBy", "UPDATE AlbumOption SET FavouriteViewBy=%d", v);
}
UINT16 AlbumOptionDB::GetFavouriteViewBy(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetFavouriteViewBy", "SELECT FavouriteViewBy FROM AlbumOption", v);
}
UINT16 AlbumOptionDB::SetListBy(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetListBy", "UPDATE AlbumOption SET ListBy=%d", v);
}
UINT16 AlbumOptionDB::GetListBy(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetListBy", "SELECT ListBy FROM AlbumOption", v);
}
UINT16 AlbumOptionDB::SetFavouriteListBy(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetFavouriteListBy", "UPDATE AlbumOption SET FavouriteListBy=%d", v);
}
UINT16 AlbumOptionDB::GetFavouriteListBy(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetFavouriteListBy", "SELECT FavouriteListBy FROM AlbumOption", v);
}
UINT16 AlbumOptionDB::SetLibrary(UINT8 v) {
  return SetByte(KDB_LISTBY, "SetLibrary", "UPDATE AlbumOption SET Library=%d", v);
}
UINT16 AlbumOptionDB::GetLibrary(UINT8* v) {
  return GetByte(KDB_LISTBY, "GetLibrary", "SELECT Library FROM AlbumOption", v);
}
UINT16 FileViewerSettingDB::SetPanning(UINT8 v) {
  return SetByte(KDB_SETTING, "SetPanning", "UPDATE FileViewerSetting SET Panning=%d", v);
}
UINT16 FileViewerSettingDB::GetPanning(UINT8* v) {
  return GetByte(KDB_SETTING, "GetPanning", "SELECT Panning FROM FileViewerSetting", v);
}
UINT16 FileViewerSettingDB::SetReflow(UINT8 v) {
  return SetByte(KDB_SETTING, "SetReflow", "UPDATE FileViewerSetting SET Reflow=%d", v);
}
UINT16 FileViewerSettingDB::GetReflow(UINT8* v) {
  return GetByte(KDB_SETTING, "GetReflow", "SELECT Reflow FROM FileViewerSetting", v);
}
UINT16 FileViewerSettingDB::SetMapOn(UINT8 v) {
  return SetByte(KDB_SETTING, "SetMapOn", "UPDATE FileViewerSetting SET MapOn=%d", v);
}
UINT16 FileViewerSettingDB::GetMapOn(UINT8* v) {
  return GetByte(KDB_SETTING, "GetMapOn", "SELECT MapOn FROM FileViewerSetting", v);
}
UINT16 FileViewerSettingDB::SetController(UINT8 v) {
  return SetByte(KDB_SETTING, "SetController", "UPDATE FileViewerSetting SET Controller=%d", v);
}
UINT16 FileViewerSettingDB::GetController(UINT8* v) {
  return GetByte(KDB_SETTING, "GetController", "SELECT Controller FROM FileViewerSetting", v);
}

UINT16 MusicSettingDB::SetSettings(MusicSettingRecord* s) {
  DbCall c(KDB_MUSIC, "SetSettings");
  return c.Update(
      "UPDATE MusicSetting SET EQ=%d, Repeat=%d, Volume=%d, Shuffle=%d, MOverrides=%d, Visual=%d, Skin=%d, "
      "AlbumArt=%d",
      s->mEqualizerType, s->mRepeatMode, s->mVolume, s->mShuffle, s->mMusicOverrider, s->mVisualization, s->mSkin,
      s->mAlbumart);
}

UINT16 MusicSettingDB::GetSettings(MusicSettingRecord* s) {
  DbCall c(KDB_MUSIC, "GetOptions");
  const UINT16 rc = c.Query("SELECT EQ, Repeat, Volume, Shuffle, MOverrides, Visual, Skin, AlbumArt FROM MusicSetting");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&s->mEqualizerType,  &s->mRepeatMode,    &s->mVolume, &s->mShuffle,
                       &s->mMusicOverrider, &s->mVisualization, &s->mSkin,   &s->mAlbumart};
    for (int i = 0; i < 8; ++i) c.U8(i, fields[i]);
  }
  return rc;
}

UINT16 VideoSettingDB::SetSettings(VideoSettingRecord* s) {
  DbCall c(KDB_LISTBY, "SetSettings");
  return c.Update(
      "UPDATE VideoSetting SET RepeatMode=%d, CaptionSize=%d, DisplayBrightness=%d,MenuHideTime=%d, "
      "AspectRatio=%d, Volume=%d",
      s->mRepeatMode, s->mCaptionSize, s->mDisplayBrightness, s->mMenuHideTime, s->mAspectRatio, s->mVolume);
}

UINT16 VideoSettingDB::GetSettings(VideoSettingRecord* s) {
  DbCall c(KDB_LISTBY, "GetSettings");
  const UINT16 rc =
      c.Query("SELECT RepeatMode, CaptionSize, DisplayBrightness, MenuHideTime, AspectRatio, Volume FROM VideoSetting");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&s->mRepeatMode,   &s->mCaptionSize, &s->mDisplayBrightness,
                       &s->mMenuHideTime, &s->mAspectRatio, &s->mVolume};
    for (int i = 0; i < 6; ++i) c.U8(i, fields[i]);
  }
  return rc;
}

UINT16 CameraSettingDB::SetSettings(CCamSettings* s) {
  DbCall c(KDB_CAMERA, "SetSettings");
  return c.Update(
      "UPDATE CameraSetting SET Quality=%d, Exposure=%d, NightShot=%d, SingleShotMode=%d, ShutterSound=%d,"
      "ZoomSound=%d, BrightnessSound=%d, Storage=%d, Name='%W'",
      s->Quality, s->ExposureMetering, s->NightShot, s->SingleShotMode, s->ShutterSound, s->ZoomSound,
      s->BrightnessSound, s->DefaultStorage, s->DefaultName);
}

UINT16 CameraSettingDB::GetSettings(CCamSettings* s) {
  *s = CCamSettings{};
  DbCall c(KDB_CAMERA, "GetSettings");
  const UINT16 rc = c.Query(
      "SELECT Quality, Exposure, NightShot, SingleShotMode, ShutterSound, ZoomSound, BrightnessSound, Storage, Name "
      "FROM CameraSetting");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&s->Quality,      &s->ExposureMetering, &s->NightShot,       &s->SingleShotMode,
                       &s->ShutterSound, &s->ZoomSound,        &s->BrightnessSound, &s->DefaultStorage};
    for (int i = 0; i < 8; ++i) c.U8(i, fields[i]);
    c.Str(8, s->DefaultName, 30);
  }
  return rc;
}

UINT16 CameraSettingDB::SetDefaultName(const UNICHAR* name) {
  return SetText(KDB_CAMERA, "SetDefaultName", "UPDATE CameraSetting SET Name='%W'", name);
}

UINT16 CameraSettingDB::GetDefaultName(UNICHAR* name) {
  return GetText(KDB_CAMERA, "GetDefaultName", "SELECT Name FROM CameraSetting", name, 30);
}

UINT16 CameraOptionDB::SetOptions(CCamOptions* o) {
  DbCall c(KDB_CAMERA, "SetOptions");
  return c.Update("UPDATE CameraOption SET Size=%d, Display=%d, ISO=%d, WB=%d", o->Size, o->Display, o->ISO,
                  o->WhiteBalance);
}

UINT16 CameraOptionDB::GetOptions(CCamOptions* o) {
  DbCall c(KDB_CAMERA, "GetOptions");
  const UINT16 rc = c.Query("SELECT Size, Display, ISO, WB FROM CameraOption");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&o->Size, &o->Display, &o->ISO, &o->WhiteBalance};
    for (int i = 0; i < 4; ++i) c.U8(i, fields[i]);
  }
  return rc;
}

UINT16 CamcorderSettingDB::SetSettings(CRecordSettings* s) {
  DbCall c(KDB_CAMERA, "SetSettings");
  return c.Update("UPDATE CamcorderSetting SET Quality=%d, Storage=%d, Name='%W'", s->Quality, s->DefaultStorage,
                  s->DefaultName);
}

UINT16 CamcorderSettingDB::GetSettings(CRecordSettings* s) {
  DbCall c(KDB_CAMERA, "GetSettings");
  const UINT16 rc = c.Query("SELECT Quality, Storage, Name FROM CamcorderSetting");
  if (rc == 0 && c.Next()) {
    c.U8(0, &s->Quality);
    c.U8(1, &s->DefaultStorage);
    c.Str(2, s->DefaultName, 30);
  }
  return rc;
}

UINT16 CamcorderSettingDB::SetDefaultName(const UNICHAR* name) {
  return SetText(KDB_CAMERA, "SetDefaultName", "UPDATE CamcorderSetting SET Name='%W'", name);
}

UINT16 CamcorderSettingDB::GetDefaultName(UNICHAR* name) {
  return GetText(KDB_CAMERA, "GetDefaultName", "SELECT Name FROM CamcorderSetting", name, 30);
}

UINT16 CamcorderOptionDB::SetOptions(CRecordOptions* o) {
  DbCall c(KDB_CAMERA, "SetOptions");
  return c.Update("UPDATE CamcorderOption SET Size=%d, RecordingMode=%d, Display=%d, RecordAudio=%d, WB=%d", o->Size,
                  o->RecordingMode, o->Display, o->RecordAudio, o->WhiteBalance);
}

UINT16 CamcorderOptionDB::GetOptions(CRecordOptions* o) {
  DbCall c(KDB_CAMERA, "GetOptions");
  const UINT16 rc = c.Query("SELECT Size, RecordingMode, Display, RecordAudio, WB FROM CamcorderOption");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&o->Size, &o->RecordingMode, &o->Display, &o->RecordAudio, &o->WhiteBalance};
    for (int i = 0; i < 5; ++i) c.U8(i, fields[i]);
  }
  return rc;
}

UINT16 AlbumSettingDB::SetSettings(CAlbumSettingInfo* s) {
  DbCall c(KDB_LISTBY, "SetSettings");
  return c.Update("UPDATE AlbumSetting SET Brightness=%d, HideTime=%d, TimePerSlideshow=%d", s->mBrightness,
                  s->mHideTime, s->mTimePerSlideshow);
}

UINT16 AlbumSettingDB::GetSettings(CAlbumSettingInfo* s) {
  DbCall c(KDB_LISTBY, "GetSettings");
  const UINT16 rc = c.Query("SELECT Brightness, HideTime, TimePerSlideshow FROM AlbumSetting");
  if (rc == 0 && c.Next()) {
    c.U8(0, &s->mBrightness);
    c.U16(1, &s->mHideTime);
    c.U16(2, &s->mTimePerSlideshow);
  }
  return rc;
}

UINT16 AlbumSettingDB::SetLastWallPaperPathName(const UNICHAR* path) {
  return SetText(KDB_SETTING, "SetLastWallPaperPathName", "UPDATE AlbumSetting SET LastWallPaperPathName='%W'", path);
}

UINT16 AlbumSettingDB::GetLastWallPaperPathName(UNICHAR* path) {
  return GetText(KDB_SETTING, "GetLastWallPaperPathName", "SELECT LastWallPaperPathName FROM AlbumSetting", path, 512);
}

UINT16 AlbumOptionDB::SetOptions(CAlbumOptionInfo* o) {
  DbCall c(KDB_LISTBY, "SetOptions");
  return c.Update("UPDATE AlbumOption SET ViewBy=%d, FavouriteViewBy=%d, ListBy=%d, FavouriteListBy=%d, Library=%d",
                  o->mViewBy, o->mFavouriteViewBy, o->mListBy, o->mFavouriteListBy, o->mLibrary);
}

UINT16 AlbumOptionDB::GetOptions(CAlbumOptionInfo* o) {
  DbCall c(KDB_LISTBY, "GetOptions");
  const UINT16 rc = c.Query("SELECT ViewBy, FavouriteViewBy, ListBy, FavouriteListBy, Library FROM AlbumOption");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&o->mViewBy, &o->mFavouriteViewBy, &o->mListBy, &o->mFavouriteListBy, &o->mLibrary};
    for (int i = 0; i < 5; ++i) c.U8(i, fields[i]);
  }
  return rc;
}

UINT16 FileViewerSettingDB::SetSettings(FileViewerSettingRecord* s) {
  DbCall c(KDB_SETTING, "SetSettings");
  return c.Update("UPDATE FileViewerSetting SET Panning=%d, Reflow=%d, MapOn=%d, Controller=%d", s->Panning, s->Reflow,
                  s->MapOn, s->Controller);
}

UINT16 FileViewerSettingDB::GetSettings(FileViewerSettingRecord* s) {
  DbCall c(KDB_SETTING, "GetSettings");
  const UINT16 rc = c.Query("SELECT Panning, Reflow, MapOn, Controller FROM FileViewerSetting");
  if (rc == 0 && c.Next()) {
    UINT8* fields[] = {&s->Panning, &s->Reflow, &s->MapOn, &s->Controller};
    for (int i = 0; i < 4; ++i) c.U8(i, fields[i]);
  }
  return rc;
}

UINT16 FileViewerSettingDB::SetLastOpenedFile(const UNICHAR* path, UINT8 agentType) {
  DbCall c(KDB_SETTING, "SetLastOpenedFile");
  return c.Update("UPDATE FileViewerSetting SET LastOpenedFullPathName='%W', AgentType=%d",
                  path == nullptr ? u"" : path, agentType);
}

UINT16 FileViewerSettingDB::GetLastOpenedFile(UNICHAR* path, UINT8* agentType) {
  DbCall c(KDB_SETTING, "GetLastOpenedFile");
  const UINT16 rc = c.Query("SELECT LastOpenedFullPathName, AgentType FROM FileViewerSetting");
  if (rc == 0 && c.Next()) {
    c.Str(0, path, 512);
    c.U8(1, agentType);
  }
  return rc;
}

UINT16 FileViewerSettingDB::SetCPFileTempPath(const std::u16string& path) {
  return SetText(KDB_SETTING, "SetCPFileTempPath", "UPDATE FileViewerSetting SET CPFileTempPathName='%W'",
                 path.c_str());
}

UINT16 FileViewerSettingDB::GetCPFileTempPath(std::u16string& path) {
  DbCall c(KDB_SETTING, "GetCPFileTempPath");
  const UINT16 rc = c.Query("SELECT CPFileTempPathName FROM FileViewerSetting");
  if (rc == 0 && c.Next()) {
    UNICHAR buffer[520] = {};
    std::u16string text;
    if (c.Str(0, &text)) {
      CopyBounded(buffer, 520, text.c_str());
      path = buffer;
    }
  }
  return rc;
}
