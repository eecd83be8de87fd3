// STAND-IN, replaced by the data manager work. Delete this file when it merges.

#include "pending/datamgr.h"

#include "base/SysUtil/textconv.h"
#include "pending/pending.h"

namespace {
std::u16string gOpened;

std::string Utf8(const t_char* path) {
  char text[1024];
  UCS2toUTF8(text, sizeof text, reinterpret_cast<const UNICHAR*>(path));
  return text;
}

INT32 Note(const std::string& what) {
  pending::DataManagerRecord().push_back(what);
  PendingLog(("DB " + what).c_str());
  return 0;
}
}  // namespace

std::vector<std::string>& pending::DataManagerRecord() {
  static std::vector<std::string> record;
  return record;
}

void pending::SetOpenedFile(const std::u16string& path) { gOpened = path; }

void CDataManager::SetUpdateFlag(UINT8) {}
INT32 CDataManager::InsertFile(const t_char* path) { return Note("insert " + Utf8(path)); }
INT32 CDataManager::DeleteFile(const t_char* path) { return Note("delete " + Utf8(path)); }
INT32 CDataManager::RenameFile(const t_char* o, const t_char* n) {
  return Note("rename " + Utf8(o) + " -> " + Utf8(n));
}
INT32 CDataManager::renameFolder(const t_char* o, const t_char* n) {
  return Note("rename folder " + Utf8(o) + " -> " + Utf8(n));
}
INT32 CDataManager::removeFolder(const t_char* path) { return Note("remove folder " + Utf8(path)); }
INT32 CDataManager::SetProtection(const t_char* path, UINT8 protect) {
  return Note("protect " + Utf8(path) + " " + std::to_string(protect));
}
INT32 CDataManager::ExternalDBFormat() { return Note("card formatted"); }

bool CDataManager::IsOpenedFile(const t_char* path) {
  if (gOpened.empty()) return false;
  const std::u16string p(path);
  // The path itself, or a folder above the open file.
  return gOpened == p || (gOpened.size() > p.size() && gOpened.compare(0, p.size(), p) == 0 &&
                          (p.back() == u'/' || gOpened[p.size()] == u'/'));
}
