#include "Apps/Common/inc/DataManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Apps/DB/AlbumDBMgr.h"
#include "Apps/DB/FMDB.h"
#include "Apps/DB/FileViewerDBMgr.h"
#include "Apps/DB/GSettingDB.h"
#include "Apps/DB/MusicDBMgr.h"
#include "Apps/DB/SettingDB.h"
#include "Apps/DB/VideoDBMgr.h"
#include "DBGUTL/debug.h"

MusicDB mMusicDBManager;
VideoDB mVideoDBManager;
AlbumDB mAlbumDBManager;
AlbumSettingDB mAlbumSettingDBManager;
FileViewerDB mFileViewerDBManager;
FileViewerSettingDB mFileViewerSettingDBManager;
GSettingDB gSetting;
FMDB mFMDBManager;
MusicSettingDB gDBMusicSetting;
VideoSettingDB gDBVideoSetting;
CFileManager fileManager;

const t_char* const tflashpath = u"/b/";

namespace {

constexpr size_t kMaxExtension = 10;

// The text after the last "." (a "/" does not stop the search), folded to lower case;
// empty when there is no "." or the extension is longer than 10 characters.
std::u16string Extension(const std::u16string& s) {
  const size_t dot = s.rfind(u'.');
  if (dot == std::u16string::npos || s.size() - dot - 1 > kMaxExtension) return u"";
  std::u16string ext = s.substr(dot + 1);
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ext;
}

struct ExtList {
  ExtType type;
  std::initializer_list<const char16_t*> words;
};
const ExtList kExtLists[] = {
    {EXT_IMAGE, {u"jpeg", u"jpg", u"gif", u"png", u"tif", u"bmp", u"wbmp"}},
    {EXT_VIDEO,
     {u"mpeg", u"mpg", u"mp4", u"avi", u"asf", u"wmv", u"divx", u"3gp", u"3gpp", u"3g2", u"amc",
      u"k3g", u"sdp", u"pvx"}},
    {EXT_SOUND,
     {u"mp3", u"ogg", u"m4a", u"aac", u"wma", u"wav", u"mmf", u"imy", u"mid", u"midi", u"qcp",
      u"amr", u"pmd"}},
    {EXT_FILEVIEWER,
     {u"txt", u"ppt", u"doc", u"pdf", u"htm", u"html", u"xls", u"mht", u"mhtml", u"sfw", u"svg",
      u"rm", u"vcf", u"vcs", u"gul", u"exe"}},
};

struct FormatWord {
  UINT16 app;
  const char16_t* ext;
  const char16_t* word;
};
const FormatWord kFormatWords[] = {
    {1, u"mp3", u"MP3"},  {1, u"ogg", u"OGG"},   {1, u"m4a", u"M4A"}, {1, u"aac", u"AAC"},
    {1, u"wma", u"WMA"},  {2, u"mp4", u"MP4"},   {2, u"3gp", u"3GP"}, {2, u"avi", u"AVI"},
    {2, u"wmv", u"WMV"},  {2, u"asf", u"ASF"},   {2, u"3gpp", u"3GPP"}, {2, u"3g2", u"3G2"},
    {2, u"k3g", u"K3G"},
};

const char16_t* const kDocumentWords[] = {u"none", u"txt", u"ppt", u"doc", u"pdf",
                                          u"htm",  u"html", u"xls", u"mht", u"mhtml"};

t_char* HeapCopy(const std::u16string& s) {
  auto* out = static_cast<t_char*>(std::malloc((s.size() + 1) * sizeof(t_char)));
  if (out == nullptr) return nullptr;
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return out;
}

}  // namespace

CDataManager::CDataManager() = default;

CDataManager::~CDataManager() {
  ClearList();
  mpath.clear();
  for (CUpdateFileVector* v : {&MusicVector, &VideoAlbumVector1, &VideoAlbumVector2,
                               &VideoAlbumVector3, &VideoAlbumVector4, &FileviewerVector}) {
    v->clear();
  }
}

void CDataManager::CleanDB() { mAlbumDBManager.Clean(); }

UINT32 CDataManager::GetFormatByExtension(const std::u16string& s) {
  const std::u16string ext = Extension(s);
  if (DBG_ON(0x1)) {
    std::string narrow(ext.begin(), ext.end());
    sprintln("[CDataManager::GetFormatByExtension] ext : %s)", narrow.c_str());
  }
  if (ext.empty()) return EXT_UNKNOWN;
  for (const ExtList& list : kExtLists) {
    for (const char16_t* w : list.words) {
      if (ext == w) return list.type;
    }
  }
  return EXT_UNKNOWN;
}

const char16_t* CDataManager::GetFormatByFileName(UINT16 AppID, const std::u16string& s) {
  const std::u16string ext = Extension(s);
  for (const FormatWord& f : kFormatWords) {
    if (f.app == AppID && ext == f.ext) return f.word;
  }
  return u"Unknown";
}

const char16_t* CDataManager::GetDetailFormatByFileName(UINT16 AppID, const std::u16string& s) {
  return GetFormatByFileName(AppID, s);
}

// Compared over the extension's own length from the end of each word, so an extension that
// ends a word counts as that word ("tm" is "htm").
UINT8 CDataManager::GetFileType(const std::u16string& aFileName) {
  const size_t dot = aFileName.rfind(u'.');
  if (dot == std::u16string::npos) return 0;
  std::u16string ext = aFileName.substr(dot + 1, 511);
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  UINT8 found = 0;
  for (UINT8 i = 0; i < std::size(kDocumentWords); ++i) {
    const std::u16string word = kDocumentWords[i];
    if (!ext.empty() && ext.size() <= word.size() &&
        word.compare(word.size() - ext.size(), ext.size(), ext) == 0) {
      found = i;
      break;
    }
  }
  DBG_LINE(0x1000, "CDataManager::GetFileType: exe:INT[ %d]", found);
  return found;
}

t_char* CDataManager::GetFilepath(const std::u16string& fullpath) {
  const size_t slash = fullpath.rfind(u'/');
  return HeapCopy(slash == std::u16string::npos ? std::u16string() : fullpath.substr(0, slash + 1));
}

t_char* CDataManager::GetFilename(const std::u16string& s) {
  const size_t slash = s.rfind(u'/');
  return HeapCopy(slash == std::u16string::npos ? s : s.substr(slash + 1));
}

// 64-bit product: a card or drive with 4 GB free or more would wrap a 32-bit one to a small
// number and make the album art and the rebuild believe the drive full.
UINT32 GetRootFreeMemSize(INT32* error) {
  t_statfs st{};
  if (qnv5_statfs(u"/c/", &st) != 0) {
    const INT32 e = qnv5_get_errno();
    DBG_LINE(0x8, "[MTP] qnv5_statfs Err error=%d (Line:%d)", e, __LINE__);
    if (error != nullptr) *error = e < 0 ? e : -1;
    return 0;
  }
  if (error != nullptr) *error = 0;
  const uint64_t bytes = uint64_t{st.f_bfree} * st.f_bsize;
  const UINT32 size = bytes > std::numeric_limits<UINT32>::max() ? std::numeric_limits<UINT32>::max()
                                                                  : static_cast<UINT32>(bytes);
  DBG_LINE(0x200000, "[GetRootFreeMemSize] (Size:%d MB)", static_cast<int>(size >> 20));
  return size;
}
