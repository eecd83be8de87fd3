// The drive managers' Bluetooth marks (MsgRouter/src/FileMgr/drive_managers.h). The marks
// live in the media library, the internal drive's per file and the card's as one flag in the
// settings, so the library side implements these for the file service below it.

#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"

void NandFileMgr::markVisible(const std::u16string& folder, std::vector<IPCListEntry>* entries) {
  CDataManager library;
  std::vector<std::u16string> visible;
  library.SetBTVisibleFileList(folder.c_str(), visible);
  for (IPCListEntry& e : *entries) e.bt = library.GetVisibleBluetoothtype(e.path.c_str(), visible) ? 1 : 0;
}

void NandFileMgr::setBTInfo(const std::u16string& path, UINT8 value) {
  CDataManager().SetBT(path.c_str(), static_cast<INT8>(value));
}

void NandFileMgr::setBTInfoAll(const std::u16string& folder, UINT8 value) {
  CDataManager().SetBTVisible(folder.c_str(), static_cast<char>(value));
}

void NandFileMgr::getBTInfoAll(const std::u16string& folder, INT8* status) {
  CDataManager().GetBTVisibleAll(folder.c_str(), status);
}

void ExternalFileMgr::setBTInfoAll(UINT8 value) { GSettingDB().SetBTVisibleForMMC(value); }

void ExternalFileMgr::markVisible(const std::u16string&, std::vector<IPCListEntry>* entries) {
  UINT8 visible = 0;
  GSettingDB().GetBTVisibleForMMC(&visible);
  for (IPCListEntry& e : *entries) e.bt = visible;
}
