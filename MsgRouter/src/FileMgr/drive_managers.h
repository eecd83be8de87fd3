// The drives the modem side reaches: the internal drive /a/ and the memory card /b/, with
// their default folders, listings, memory status and format.

#pragma once

#include <vector>

#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "QNV5/API/qnv5.h"
#include "base/types.h"

// The media library's Bluetooth flags of the internal drive's files, installed by the start-up
// (the library sits above the file service): one file's, every file's of a folder, whether
// every file of a folder has it (status 1 when the folder has none, or one without it), and the
// flag of each file of a listing of a folder. A member left null changes nothing, and a listing
// then shows no file to Bluetooth.
struct DriveBluetoothMarks {
  void (*set)(const std::u16string& path, UINT8 value);
  void (*set_all)(const std::u16string& folder, UINT8 value);
  void (*get_all)(const std::u16string& folder, INT8* status);
  void (*mark_visible)(const std::u16string& folder, std::vector<IPCListEntry>* entries);
};
void DriveManagers_InstallBluetoothMarks(const DriveBluetoothMarks& marks);

// Total bytes of everything below a folder (0 when it cannot be opened).
UINT32 FolderTreeSize(const std::u16string& folder);

class NandFileMgr {
 public:
  virtual ~NandFileMgr() = default;
  void createDefaultFolder();
  // Total, free, and the pictures', videos', sounds' and other files' sizes.
  void memoryStatus(UINT32 values[6]);
  // The same figures in 64 bits, for whoever shows drives of 4 GB and more.
  void memoryStatus(UINT64 values[6]);
  // Folders first, then files, as the folder lists them, each file with its Bluetooth
  // visibility; false when it cannot be opened.
  virtual bool initFolderInfo(const std::u16string& folder, std::vector<IPCListEntry>* out);
  virtual INT32 format();
  // The library's Bluetooth flag of one file, of every file of a folder, and whether every file
  // of a folder has it, through the library's marks (DriveManagers_InstallBluetoothMarks).
  void setBTInfo(const std::u16string& path, UINT8 value);
  void setBTInfoAll(const std::u16string& folder, UINT8 value);
  void getBTInfoAll(const std::u16string& folder, INT8* status);

 protected:
  // The Bluetooth type of each file of a listing of `folder`.
  virtual void markVisible(const std::u16string& folder, std::vector<IPCListEntry>* entries);
  virtual void addMediaPlayerFolder(const std::u16string& folder, std::vector<IPCListEntry>* out);
  virtual const char* openFailText() const { return "initFolderInfo"; }
  virtual const char* doneText() const { return "====Nand initFolderInfo Done"; }
};

// The card's files are all visible to Bluetooth or none is: one flag in the settings.
class ExternalFileMgr : public NandFileMgr {
 public:
  void createDefaultFolder();
  std::vector<IPCFolderSize> memoryStatus();
  INT32 format() override;
  // The card's one Bluetooth flag, in the settings table (markVisible reads it).
  void setBTInfoAll(UINT8 value);

 protected:
  void markVisible(const std::u16string& folder, std::vector<IPCListEntry>* entries) override;
  void addMediaPlayerFolder(const std::u16string& folder, std::vector<IPCListEntry>* out) override;
  const char* openFailText() const override { return "SD-INIT"; }
  const char* doneText() const override { return "====SD CARD initFolderInfo Done"; }
};
