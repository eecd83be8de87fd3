// STAND-IN, replaced by the data manager work. Delete this file when it merges.

#include "pending/datamgr.h"

#include <iterator>
#include <map>

#include "base/SysUtil/textconv.h"
#include "pending/pending.h"

namespace {
std::u16string gOpened;
// Bluetooth flag of each file the library holds, by full path.
std::map<std::u16string, char> gRows;

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? u"" : path.substr(0, slash + 1);
}
std::u16string WithSlash(const std::u16string& folder) {
  return !folder.empty() && folder.back() == u'/' ? folder : folder + u'/';
}
bool Below(const std::u16string& path, const std::u16string& folder) {
  const std::u16string f = WithSlash(folder);
  return path.compare(0, f.size(), f) == 0;
}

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
INT32 CDataManager::InsertFile(const t_char* path) {
  gRows.emplace(path, 0);
  return Note("insert " + Utf8(path));
}
INT32 CDataManager::DeleteFile(const t_char* path) {
  gRows.erase(path);
  return Note("delete " + Utf8(path));
}
INT32 CDataManager::RenameFile(const t_char* o, const t_char* n) {
  const auto row = gRows.find(o);
  if (row != gRows.end()) {
    const char bt = row->second;
    gRows.erase(row);
    gRows[n] = bt;
  }
  return Note("rename " + Utf8(o) + " -> " + Utf8(n));
}
INT32 CDataManager::renameFolder(const t_char* o, const t_char* n) {
  std::map<std::u16string, char> moved;
  for (auto it = gRows.begin(); it != gRows.end();) {
    if (Below(it->first, o)) {
      moved[WithSlash(n) + it->first.substr(WithSlash(o).size())] = it->second;
      it = gRows.erase(it);
    } else {
      ++it;
    }
  }
  gRows.insert(moved.begin(), moved.end());
  return Note("rename folder " + Utf8(o) + " -> " + Utf8(n));
}
INT32 CDataManager::removeFolder(const t_char* path) {
  for (auto it = gRows.begin(); it != gRows.end();) it = Below(it->first, path) ? gRows.erase(it) : std::next(it);
  return Note("remove folder " + Utf8(path));
}
INT32 CDataManager::SetProtection(const t_char* path, UINT8 protect) {
  return Note("protect " + Utf8(path) + " " + std::to_string(protect));
}
INT32 CDataManager::ExternalDBFormat() {
  for (auto it = gRows.begin(); it != gRows.end();) it = Below(it->first, u"/b/") ? gRows.erase(it) : std::next(it);
  return Note("card formatted");
}

UINT16 CDataManager::SetBT(const t_char* path, INT8 bt) {
  const auto row = gRows.find(path);
  if (row != gRows.end()) row->second = static_cast<char>(bt);
  Note("bt " + Utf8(path) + " " + std::to_string(bt));
  return 0;
}
INT32 CDataManager::SetBTVisible(const t_char* folder, char bt) {
  for (auto& [path, flag] : gRows) {
    if (FolderOf(path) == WithSlash(folder)) flag = bt;
  }
  return Note("bt folder " + Utf8(folder) + " " + std::to_string(bt));
}
UINT16 CDataManager::GetBTVisibleAll(const t_char* folder, INT8* status) {
  bool any = false;
  for (const auto& [path, flag] : gRows) {
    if (FolderOf(path) != WithSlash(folder)) continue;
    any = true;
    if (flag == 0) *status = 1;
  }
  if (!any) *status = 1;
  return 0;
}
void CDataManager::SetBTVisibleFileList(const t_char* folder, std::vector<std::u16string>& list) {
  list.clear();
  for (const auto& [path, flag] : gRows) {
    if (flag != 0 && FolderOf(path) == WithSlash(folder)) list.push_back(path.substr(WithSlash(folder).size()));
  }
}
bool CDataManager::GetVisibleBluetoothtype(const t_char* path, const std::vector<std::u16string>& list) {
  const std::u16string name = std::u16string(path).substr(FolderOf(path).size());
  for (const std::u16string& n : list) {
    if (n == name) return true;
  }
  return false;
}

bool CDataManager::IsOpenedFile(const t_char* path) {
  if (gOpened.empty()) return false;
  const std::u16string p(path);
  // The path itself, or a folder above the open file.
  return gOpened == p || (gOpened.size() > p.size() && gOpened.compare(0, p.size(), p) == 0 &&
                          (p.back() == u'/' || gOpened[p.size()] == u'/'));
}
