// The detail record's reset.

#include "FSDB/MediaDB/MetaDBCommonDef.h"

#include <algorithm>

void TagDetail::Clear() {
  FilePath.clear();
  FileName.clear();
  Location.clear();
  std::fill(std::begin(Title), std::end(Title), 0);
  std::fill(std::begin(Format), std::end(Format), 0);
  std::fill(std::begin(Duration), std::end(Duration), 0);
  FileSize = 0;
  CreatedDate = 0;
  Locked = 0;
  BTVisibility = 0;
  ProtectionStatus = 0;
  Consumable = 0;
  IsCPFile = 0;
  FileType = static_cast<IPC_FILE_TYPE>(0);
  IsDefaultCPFile = 0;
}
