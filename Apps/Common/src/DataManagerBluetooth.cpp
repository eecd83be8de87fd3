// The internal drive's Bluetooth marks for the file service (MsgRouter/src/FileMgr/
// drive_managers.h): they live in the media library, per file, so the library side implements
// them and the start-up installs them below.

#include "Apps/Common/inc/DataManager.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"

namespace {

void MarkVisible(const std::u16string& folder, std::vector<IPCListEntry>* entries) {
  CDataManager library;
  std::vector<std::u16string> visible;
  library.SetBTVisibleFileList(folder.c_str(), visible);
  for (IPCListEntry& e : *entries) e.bt = library.GetVisibleBluetoothtype(e.path.c_str(), visible) ? 1 : 0;
}

void SetMark(const std::u16string& path, UINT8 value) {
  CDataManager().SetBT(path.c_str(), static_cast<INT8>(value));
}

void SetMarks(const std::u16string& folder, UINT8 value) {
  CDataManager().SetBTVisible(folder.c_str(), static_cast<char>(value));
}

void GetMarks(const std::u16string& folder, INT8* status) {
  CDataManager().GetBTVisibleAll(folder.c_str(), status);
}

}  // namespace

DriveBluetoothMarks CDataManager::ForDriveManagers() {
  return {&SetMark, &SetMarks, &GetMarks, &MarkVisible};
}
