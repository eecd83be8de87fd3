// The settings pages' rows over the applications' settings tables.

#include "Apps/Common/inc/setting_rows.h"

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"

namespace {

template <auto Id>
const char* T(UINT16 aLanguage) {
  return get_text(Id, aLanguage);
}

constexpr UINT16 kOk = 0;
constexpr INT32 kNameChars = 30;

SettingRow Choice(SettingTextFn aTitle, std::vector<SettingTextFn> aChoices, UINT8 aPerPage,
                  INT32 aShownOtherwise = -1, INT32 aResetTo = -1) {
  return {aTitle, ESettingChoiceRow, std::move(aChoices), aPerPage, false, aShownOtherwise, aResetTo};
}
SettingRow OnOff(SettingTextFn aTitle, INT32 aShownOtherwise = -1) {
  return {aTitle, ESettingChoiceRow, {&T<LSETTINGS_ON>, &T<LSETTINGS_OFF>}, 2, true, aShownOtherwise, -1};
}
SettingRow Brightness(SettingTextFn aTitle, INT32 aResetTo = -1) {
  return {aTitle, ESettingBrightnessRow, {}, 0, false, -1, aResetTo};
}
SettingRow Storage(SettingTextFn aPhone) {
  return {&T<LCAMERA_SETTINGS_DEFAULT_STORAGE>, ESettingStorageRow,
          {aPhone, &T<LCAMERA_SETTINGS_DEFAULT_STORAGE_MEMORY_CARD>}, 2, false, 0, 0};
}
SettingRow Name() { return {&T<LCAMERA_SETTINGS_DEFAULT_NAME>, ESettingNameRow, {}, 0, false, -1, -1}; }

std::vector<SettingTextFn> Repeat() {
  return {&T<LSETTINGS_OFF>, &T<LPMP_SETTINGS_REPEAT_1>, &T<LPMP_SETTINGS_REPEAT_ALL>};
}
std::vector<SettingTextFn> HideTimes() {
  return {&T<LSETTINGS_3SEC>, &T<LSETTINGS_5SEC>, &T<LSETTINGS_7SEC>, &T<LSETTINGS_10SEC>};
}

std::vector<SettingRow> RowsOf(AppId aApp) {
  switch (aApp) {
    case EAppVideoPlayer:
      return {Choice(&T<LPMP_SETTINGS_REPEAT>, Repeat(), 3),
              Choice(&T<LPMP_SETTINGS_CAPTION_SIZE>,
                     {&T<LPMP_SETTINGS_NORMAL>, &T<LPMP_SETTINGS_SMALL>, &T<LPMP_SETTINGS_LARGE>}, 3),
              Choice(&T<LPMP_SETTINGS_CTRLLER_HIDE_TIME>, HideTimes(), 4),
              Brightness(&T<LPMP_SETTINGS_SCREEN_BRIGHTNESS>),
              Choice(&T<LPMP_SETTINGS_ASPECT_RATIO>,
                     {&T<LPMP_SETTINGS_ORIGINAL_RATIO>, &T<LPMP_SETTINGS_WIDE_SCREEN>,
                      &T<LPMP_SETTINGS_FULL_SCREEN>},
                     3)};
    case EAppMusicPlayer:
      return {Choice(&T<LPMP_SETTINGS_REPEAT>, Repeat(), 3), OnOff(&T<LPMP_SETTINGS_SHUFFLE>),
              OnOff(&T<LPMP_SETTINGS_MUSIC_OVERRIDES_OTHER_SOUNDS>),
              Choice(&T<LPMP_SETTINGS_EQ_TYPE>,
                     {&T<LPMP_SETTINGS_EQ_NORMAL>, &T<LPMP_SETTINGS_EQ_ROCK>, &T<LPMP_SETTINGS_EQ_JAZZ>,
                      &T<LPMP_SETTINGS_EQ_CLASSICAL>, &T<LPMP_SETTINGS_EQ_BASS>, &T<LPMP_SETTINGS_EQ_LIVE>,
                      &T<LPMP_SETTINGS_EQ_DANCE>, &T<LPMP_SETTINGS_EQ_POP_MODE>},
                     4)};
    case EAppAlbum:
      return {Brightness(&T<LALBUM_SCREEN_BRIGHTNESS>, 5),
              Choice(&T<LALBUM_CONTROLLER_HIDE_TIME>, HideTimes(), 4, -1, 0),
              Choice(&T<LALBUM_TIME_PER_SLIDE_SHOW>,
                     {&T<LSETTINGS_2SEC>, &T<LSETTINGS_5SEC>, &T<LSETTINGS_10SEC>, &T<LSETTINGS_20SEC>}, 4, -1,
                     0)};
    case EAppEbookViewer:
      return {Choice(&T<LDOC_SETTINGS_PANNING>,
                     {&T<LDOC_SETTINGS_30PIXEL>, &T<LDOC_SETTINGS_50PIXEL>, &T<LDOC_SETTINGS_70PIXEL>,
                      &T<LDOC_SETTINGS_90PIXEL>},
                     4),
              OnOff(&T<LDOC_SETTINGS_REFLOW>), OnOff(&T<LDOC_SETTINGS_MAP_ON>),
              OnOff(&T<LDOC_SETTINGS_CONTROLLER>)};
    case EAppCamera:
      return {Choice(&T<LCAMERA_SETTINGS_QUALITY>,
                     {&T<LCAMERA_SETTINGS_QUALITY_SUPERFINE>, &T<LCAMERA_SETTINGS_QUALITY_FINE>,
                      &T<LCAMERA_SETTINGS_QUALITY_NORMAL>, &T<LCAMERA_SETTINGS_QUALITY_ECONOMY>},
                     4, 0),
              Choice(&T<LCAMERA_SETTINGS_EXPOSURE_METERING>,
                     {&T<LCAMERA_SETTINGS_EXPOSURE_METERING_CENTER_WEIGHTED>,
                      &T<LCAMERA_SETTINGS_EXPOSURE_METERING_SPOT>},
                     2, 0),
              Choice(&T<LCAMERA_SETTINGS_SCENE_PROGRAMS>,
                     {&T<LCAMERA_SETTINGS_QUALITY_NORMAL>, &T<LCAMERA_SETTINGS_NIGHT_TIME_LANDSCAPE>}, 2, 0),
              Choice(&T<LCAMERA_SETTINGS_SHUTTER_SOUND>,
                     {&T<LCAMERA_SETTINGS_SHUTTER_SOUND_1>, &T<LCAMERA_SETTINGS_SHUTTER_SOUND_2>,
                      &T<LCAMERA_SETTINGS_SHUTTER_SOUND_3>, &T<LCAMERA_SETTINGS_SHUTTER_SOUND_NONE>},
                     4, 3),
              OnOff(&T<LCAMERA_SETTINGS_ZOOM_SOUND>, 0), OnOff(&T<LCAMERA_SETTINGS_BRIGHTNESS_SOUND>, 0),
              Storage(&T<LCAMERA_SETTINGS_DEFAULT_STORAGE_MY_PHOTOS>), Name()};
    case EAppCamcorder:
      return {Choice(&T<LCAMERA_SETTINGS_QUALITY>,
                     {&T<LCAMERA_SETTINGS_QUALITY_FINE>, &T<LCAMERA_SETTINGS_QUALITY_NORMAL>,
                      &T<LCAMERA_SETTINGS_QUALITY_ECONOMY>},
                     3, 0),
              Storage(&T<LCAMERA_SETTINGS_DEFAULT_STORAGE_MY_VIDEO_CLIPS>), Name()};
    default:
      return {};
  }
}

UINT16 Language() { return static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE)); }

template <typename Db, typename V>
INT32 Get(Db* aDb, UINT16 (Db::*aGet)(V*)) {
  V v = 0;
  return aDb != nullptr && (aDb->*aGet)(&v) == kOk ? static_cast<INT32>(v) : -1;
}
template <typename Db, typename V>
BOOL Set(Db* aDb, UINT16 (Db::*aSet)(V), INT32 aValue) {
  return aDb != nullptr && (aDb->*aSet)(static_cast<V>(aValue)) == kOk ? TRUE : FALSE;
}

}  // namespace

SettingTextFn BrightnessText(INT32 aLevel) {
  static const SettingTextFn kLevels[] = {&T<LSETTINGS_00_PERCENT>, &T<LSETTINGS_20_PERCENT>,
                                          &T<LSETTINGS_40_PERCENT>, &T<LSETTINGS_60_PERCENT>,
                                          &T<LSETTINGS_80_PERCENT>, &T<LSETTINGS_100_PERCENT>};
  return aLevel >= 0 && aLevel <= 5 ? kLevels[aLevel] : nullptr;
}

std::u16string SettingText(SettingTextFn aText) {
  if (aText == nullptr) return {};
  UNICHAR buffer[256] = {};
  UTF8toUCS2(buffer, 256, aText(Language()));
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

bool CSettingRows::HasPage(AppId aApp) { return PageTitle(aApp) != nullptr; }

SettingTextFn CSettingRows::PageTitle(AppId aApp) {
  switch (aApp) {
    case EAppVideoPlayer: return &T<LPMP_VIDEO_SETTINGS>;
    case EAppMusicPlayer: return &T<LPMP_MUSIC_SETTINGS>;
    case EAppAlbum: return &T<LALBUM_ALBUM_SETTINGS>;
    case EAppEbookViewer: return &T<LDOC_DOCUMENTS_SETTINGS>;
    case EAppCamera: return &T<LCAMERA_SETTINGS_CAMERA>;
    case EAppCamcorder: return &T<LCAMERA_SETTINGS_CAMCORDER>;
    default: return nullptr;
  }
}

CSettingRows::CSettingRows(AppId aApp, CEbookSettings* aEbookSettings, bool aCanReflow)
    : mApp(aApp), mEbook(aEbookSettings), mRows(RowsOf(aApp)) {
  for (size_t i = 0; i < mRows.size(); ++i) mColumns.push_back(static_cast<UINT8>(i));
  switch (aApp) {
    case EAppVideoPlayer: mVideo = std::make_unique<VideoSettingDB>(); break;
    case EAppMusicPlayer: mMusic = std::make_unique<MusicSettingDB>(); break;
    case EAppAlbum: mAlbum = std::make_unique<AlbumSettingDB>(); break;
    case EAppEbookViewer:
      if (mEbook == nullptr) mFileViewer = std::make_unique<FileViewerSettingDB>();
      // Only the documents application itself knows its open file cannot reflow.
      if (mEbook != nullptr && !aCanReflow) {
        mRows.erase(mRows.begin() + 1);
        mColumns.erase(mColumns.begin() + 1);
      }
      break;
    case EAppCamera: mCamera = std::make_unique<CameraSettingDB>(); break;
    case EAppCamcorder:
      mCamcorder = std::make_unique<CamcorderSettingDB>();
      mCamcorderOption = std::make_unique<CamcorderOptionDB>();
      break;
    default: break;
  }
}

const SettingRow* CSettingRows::Row(INT32 aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? &mRows[static_cast<size_t>(aIndex)] : nullptr;
}

INT32 CSettingRows::Read(INT32 aIndex) const {
  if (Row(aIndex) == nullptr) return -1;
  const UINT8 column = mColumns[static_cast<size_t>(aIndex)];
  switch (mApp) {
    case EAppVideoPlayer: {
      using D = VideoSettingDB;
      static UINT16 (D::*const kGet[])(UINT8*) = {&D::GetRepeatMode, &D::GetCaptionSize, &D::GetMenuHideTime,
                                                  &D::GetDisplayBrightness, &D::GetAspectRatio};
      return Get(mVideo.get(), kGet[column]);
    }
    case EAppMusicPlayer: {
      using D = MusicSettingDB;
      static UINT16 (D::*const kGet[])(UINT8*) = {&D::GetRepeat, &D::GetShuffle,
                                                  &D::GetMusicOverridesOtherSounds, &D::GetEqualizerType};
      return Get(mMusic.get(), kGet[column]);
    }
    case EAppAlbum:
      if (column == 0) return Get(mAlbum.get(), &AlbumSettingDB::GetBrightness);
      return Get(mAlbum.get(), column == 1 ? &AlbumSettingDB::GetHideTime : &AlbumSettingDB::GetTimePerSlideshow);
    case EAppEbookViewer: {
      if (mEbook != nullptr) {
        const UINT8 kFields[] = {mEbook->Panning, mEbook->Reflow, mEbook->MapOn, mEbook->Controller};
        return kFields[column];
      }
      using D = FileViewerSettingDB;
      static UINT16 (D::*const kGet[])(UINT8*) = {&D::GetPanning, &D::GetReflow, &D::GetMapOn, &D::GetController};
      return Get(mFileViewer.get(), kGet[column]);
    }
    case EAppCamera: {
      using D = CameraSettingDB;
      static UINT16 (D::*const kGet[])(UINT8*) = {&D::GetQuality,         &D::GetExposureMetering,
                                                  &D::GetNightShot,       &D::GetShutterSound,
                                                  &D::GetZoomSound,       &D::GetBrightnessSound,
                                                  &D::GetDefaultStorage};
      return column < 7 ? Get(mCamera.get(), kGet[column]) : -1;
    }
    case EAppCamcorder:
      if (column == 0) return Get(mCamcorder.get(), &CamcorderSettingDB::GetQuality);
      if (column == 1) return Get(mCamcorder.get(), &CamcorderSettingDB::GetDefaultStorage);
      return -1;
    default: return -1;
  }
}

BOOL CSettingRows::Write(INT32 aIndex, INT32 aValue) {
  if (Row(aIndex) == nullptr || aValue < 0) return FALSE;
  const UINT8 column = mColumns[static_cast<size_t>(aIndex)];
  switch (mApp) {
    case EAppVideoPlayer: {
      using D = VideoSettingDB;
      static UINT16 (D::*const kSet[])(UINT8) = {&D::SetRepeatMode, &D::SetCaptionSize, &D::SetMenuHideTime,
                                                 &D::SetDisplayBrightness, &D::SetAspectRatio};
      return Set(mVideo.get(), kSet[column], aValue);
    }
    case EAppMusicPlayer: {
      using D = MusicSettingDB;
      static UINT16 (D::*const kSet[])(UINT8) = {&D::SetRepeat, &D::SetShuffle, &D::SetMusicOverridesOtherSounds,
                                                 &D::SetEqualizerType};
      return Set(mMusic.get(), kSet[column], aValue);
    }
    case EAppAlbum:
      if (column == 0) return Set(mAlbum.get(), &AlbumSettingDB::SetBrightness, aValue);
      return Set(mAlbum.get(), column == 1 ? &AlbumSettingDB::SetHideTime : &AlbumSettingDB::SetTimePerSlideshow,
                 aValue);
    case EAppEbookViewer: {
      if (mEbook != nullptr) {
        // Through the viewer's own setters: they write the changed column and tell the viewer.
        static void (CEbookSettings::*const kSetters[])(UINT8) = {&CEbookSettings::SetPanning, &CEbookSettings::SetReflow,
                                                                 &CEbookSettings::SetMapOn, &CEbookSettings::SetController};
        (mEbook->*kSetters[column])(static_cast<UINT8>(aValue));
        return TRUE;
      }
      using D = FileViewerSettingDB;
      static UINT16 (D::*const kSet[])(UINT8) = {&D::SetPanning, &D::SetReflow, &D::SetMapOn, &D::SetController};
      return Set(mFileViewer.get(), kSet[column], aValue);
    }
    case EAppCamera: {
      using D = CameraSettingDB;
      static UINT16 (D::*const kSet[])(UINT8) = {&D::SetQuality,         &D::SetExposureMetering,
                                                 &D::SetNightShot,       &D::SetShutterSound,
                                                 &D::SetZoomSound,       &D::SetBrightnessSound,
                                                 &D::SetDefaultStorage};
      return column < 7 ? Set(mCamera.get(), kSet[column], aValue) : FALSE;
    }
    case EAppCamcorder:
      // In save mode 0 the camcorder records in one quality only: Economy.
      if (column == 0) return Set(mCamcorder.get(), &CamcorderSettingDB::SetQuality, CamcorderSaveModeZero() ? 2 : aValue);
      if (column == 1) return Set(mCamcorder.get(), &CamcorderSettingDB::SetDefaultStorage, aValue);
      return FALSE;
    default: return FALSE;
  }
}

bool CSettingRows::CamcorderSaveModeZero() const {
  return mApp == EAppCamcorder && Get(mCamcorderOption.get(), &CamcorderOptionDB::GetSaveMode) == 0;
}

INT32 CSettingRows::ShownChoice(INT32 aIndex) {
  const SettingRow* row = Row(aIndex);
  if (row == nullptr || row->mKind == ESettingNameRow) return -1;
  INT32 value = Read(aIndex);
  if (mApp == EAppCamcorder && aIndex == 0 && CamcorderSaveModeZero()) value = 2;
  INT32 count = static_cast<INT32>(row->mChoices.size());
  if (row->mKind == ESettingBrightnessRow) count = 6;
  bool inList = value >= 0 && value < count;
  // A memory card is kept only while one is present.
  if (row->mKind == ESettingStorageRow && value == 1 && gTflashStatus == 0) inList = false;
  if (inList) return value;
  if (row->mResetTo >= 0 && value >= 0) {
    Write(aIndex, row->mResetTo);
    return row->mResetTo;
  }
  return row->mShownOtherwise;
}

std::u16string CSettingRows::ValueText(INT32 aIndex) {
  const SettingRow* row = Row(aIndex);
  if (row == nullptr) return {};
  if (row->mKind == ESettingNameRow) {
    UNICHAR name[kNameChars + 1] = {};
    UINT16 rc = 1;
    if (mCamera != nullptr) rc = mCamera->GetDefaultName(name);
    if (mCamcorder != nullptr) rc = mCamcorder->GetDefaultName(name);
    name[kNameChars] = 0;
    return rc == kOk ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string();
  }
  const INT32 shown = ShownChoice(aIndex);
  if (row->mKind == ESettingBrightnessRow) return SettingText(BrightnessText(shown));
  if (shown < 0 || shown >= static_cast<INT32>(row->mChoices.size())) return {};
  return SettingText(row->mChoices[static_cast<size_t>(shown)]);
}

std::vector<SettingTextFn> CSettingRows::Choices(INT32 aIndex) const {
  const SettingRow* row = Row(aIndex);
  if (row == nullptr) return {};
  if (row->mKind == ESettingStorageRow && gTflashStatus == 0) return {row->mChoices[0]};
  if (mApp == EAppCamcorder && aIndex == 0 && CamcorderSaveModeZero()) return {row->mChoices[2]};
  return row->mChoices;
}
