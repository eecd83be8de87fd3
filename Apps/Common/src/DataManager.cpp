#include "Apps/Common/inc/DataManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"

#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FMDB.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "DBGUTL/debug.h"
#include "Apps/Common/inc/GFunctions.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/ImageService/ImageHandler.h"
#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "drivers/power/power_manager.h"
#include "usb/mtp_prop_hndl.h"
#include "platform/grafix/grafix.h"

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
INT gTflashStatus = 0;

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
  std::free(mAlbumArtImage);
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

// ---- Rows from file information ----

const Genre GenreMap[256] = {
    {0, "Blues"}, {1, "Classic Rock"}, {2, "Country"}, {3, "Dance"}, {4, "Disco"}, {5, "Funk"},
    {6, "Grunge"}, {7, "Hip-Hop"}, {8, "Jazz"}, {9, "Metal"}, {10, "New Age"}, {11, "Oldies"},
    {12, "Other"}, {13, "Pop"}, {14, "R&B"}, {15, "Rap"}, {16, "Reggae"}, {17, "Rock"},
    {18, "Techno"}, {19, "Industrial"}, {20, "Alternative"}, {21, "Ska"}, {22, "Death Metal"},
    {23, "Pranks"}, {24, "Soundtrack"}, {25, "Euro-Techno"}, {26, "Ambient"}, {27, "Trip-Hop"},
    {28, "Vocal"}, {29, "Jazz+Funk"}, {30, "Fusion"}, {31, "Trance"}, {32, "Classical"},
    {33, "Instrumental"}, {34, "Acid"}, {35, "House"}, {36, "Game"}, {37, "Sound Clip"},
    {38, "Gospel"}, {39, "Noise"}, {40, "AlternRock"}, {41, "Bass"}, {42, "Soul"}, {43, "Punk"},
    {44, "Space"}, {45, "Meditative"}, {46, "Instrumental Pop"}, {47, "Instrumental Rock"},
    {48, "Ethnic"}, {49, "Gothic"}, {50, "Darkwave"}, {51, "Techno-Industrial"},
    {52, "Electronic"}, {53, "Pop-Folk"}, {54, "Eurodance"}, {55, "Dream"},
    {56, "Southern Rock"}, {57, "Comedy"}, {58, "Cult"}, {59, "Gangsta"}, {60, "Top 40"},
    {61, "Christian Rap"}, {62, "Pop/Funk"}, {63, "Jungle"}, {64, "Native American"},
    {65, "Cabaret"}, {66, "New Wave"}, {67, "Psychadelic"}, {68, "Rave"}, {69, "Showtunes"},
    {70, "Trailer"}, {71, "Lo-Fi"}, {72, "Tribal"}, {73, "Acid Punk"}, {74, "Acid Jazz"},
    {75, "Polka"}, {76, "Retro"}, {77, "Musical"}, {78, "Rock & Roll"}, {79, "Hard Rock"},
    {80, "Folk"}, {81, "Folk/Rock"}, {82, "National Folk"}, {83, "Swing"}, {84, "Fast-Fusion"},
    {85, "Bebob"}, {86, "Latin"}, {87, "Revival"}, {88, "Celtic"}, {89, "Bluegrass"},
    {90, "Avantgarde"}, {91, "Gothic Rock"}, {92, "Progressive Rock"}, {93, "Psychedelic Rock"},
    {94, "Symphonic Rock"}, {95, "Slow Rock"}, {96, "Big Band"}, {97, "Chorus"},
    {98, "Easy Listening"}, {99, "Acoustic"}, {100, "Humour"}, {101, "Speech"}, {102, "Chanson"},
    {103, "Opera"}, {104, "Chamber Music"}, {105, "Sonata"}, {106, "Symphony"},
    {107, "Booty Bass"}, {108, "Primus"}, {109, "Porn Groove"}, {110, "Satire"},
    {111, "Slow Jam"}, {112, "Club"}, {113, "Tango"}, {114, "Samba"}, {115, "Folklore"},
    {116, "Ballad"}, {117, "Power Ballad"}, {118, "Rhythmic Soul"}, {119, "Freestyle"},
    {120, "Duet"}, {121, "Punk Rock"}, {122, "Drum Solo"}, {123, "A capella"},
    {124, "Euro-House"}, {125, "Dance Hal"}, {126, "Goa"}, {127, "Drum & Bass"},
    {128, "Club House"}, {129, "Hardcore"}, {130, "Terror"}, {131, "Indie"}, {132, "BritPop"},
    {133, "NegerPunk"}, {134, "Polsk Punk"}, {135, "Beat"}, {136, "Christian Gangsta"},
    {137, "Heavy Metal"}, {138, "Black Metal"}, {139, "Crossover"}, {140, "Contemporary C"},
    {141, "Christian Rock"}, {142, "Merengue"}, {143, "Salsa"}, {144, "Thrash Metal"},
    {145, "Anime"}, {146, "JPop"}, {147, "SynthPop"}, {255, nullptr},
};

namespace {

// Row texts are 30-unit fields: at most 29 characters and the terminator, so a full-length
// title cannot run on into the next field.
constexpr UINT32 kRowText = 29;

void PutNarrow(UNICHAR* field, const char* text) {
  UINT32 n = 0;
  for (; text != nullptr && text[n] != 0 && n < kRowText; ++n) field[n] = static_cast<unsigned char>(text[n]);
  field[n] = 0;
}

void Unknown(UNICHAR* field) {
  UTF8toUCS2(field, kRowText + 1, get_text(LPMP_UNKNOWN, TheSetting.GetData(DATA_LANGUAGE)));
}

// The fields every media row takes from the directory entry.
template <class Row>
void FillFileFields(Row* row, const t_stat& st, UINT32 duration) {
  row->FileSize = st.st_size;
  row->Duration = duration;
  row->CreatedDate = st.st_ctime;
  row->ModifiedDate = st.st_mtime;
  row->ProtectionStatus = static_cast<UINT16>(st.st_mode & 1);
  row->Consumable = 1;
}

bool Usable(const TAG_ELEMENT& e) { return e.Size != 0 && e.Info != nullptr && e.Info[0] != 0; }

void ByteRule(const TAG_ELEMENT& g, UNICHAR out[30]) {
  const UINT8 b = (g.Info != nullptr && g.Size != 0) ? g.Info[0] : 0xFF;
  PutNarrow(out, b <= 54 ? GenreMap[b].pString : "");
}

}  // namespace

void CDataManager::GenreOf(const MHINFO& info, UNICHAR out[30]) {
  const TAG_ELEMENT& g = info.ID3Info.Genre;
  const TAG_ELEMENT& id = info.ID3Info.TAGID;
  out[0] = 0;
  if (id.Info != nullptr && id.Size >= 5 && std::memcmp(id.Info, "ID3V1", 5) == 0) {
    ByteRule(g, out);
    return;
  }
  // The work copy is bounded: a genre text longer than it is judged by its first 31 characters.
  UNICHAR work[32] = {};
  MEI_GetTextFromID3Tag(work, g, 32);
  const UNICHAR* p = work;
  while (*p == u'(' || *p == u')') ++p;
  if (*p == 0) {
    MEI_GetTextFromID3Tag(out, g, kRowText + 1);
    return;
  }
  UINT32 n = 0;
  for (int digits = 0; *p >= u'0' && *p <= u'9' && digits < 6; ++p, ++digits) n = n * 10 + (*p - u'0');
  if (n >= 1 && n <= 147) {
    PutNarrow(out, GenreMap[n].pString);
  } else if (n == 255) {
    out[0] = 0;
  } else if (n == 0 && g.Size == 0) {
    PutNarrow(out, GenreMap[0].pString);
  } else if (g.Size == 1) {
    ByteRule(g, out);
  } else {
    MEI_GetTextFromID3Tag(out, g, kRowText + 1);
  }
}

void CDataManager::FillMusicRow(const MHINFO& info, const t_stat& st, const std::u16string& name,
                                const std::u16string& path, Music_t* row) {
  std::memset(row, 0, sizeof *row);
  const ID3_TAG& tag = info.ID3Info;
  for (auto [element, field] : {std::pair{&tag.Title, row->Title}, std::pair{&tag.Artist, row->Artist}}) {
    if (Usable(*element)) {
      MEI_GetTextFromID3Tag(field, *element, kRowText + 1);
    } else {
      Unknown(field);
    }
  }
  if (tag.Album.Size != 0) {
    MEI_GetTextFromID3Tag(row->Album, tag.Album, kRowText + 1);
  } else {
    Unknown(row->Album);
  }
  GenreOf(info, row->Genre);
  Put(row->FileName, MAX_NAME_SIZE, name);
  Put(row->Location, MAX_NAME_SIZE, path);
  row->AlbumImageSize = tag.Apic.Size;
  const char16_t* format = nullptr;
  switch (info.FileFormat) {
    case MF_MPEG1_LAYER3: case MF_MPEG2_LAYER3: case MF_MPEG25_LAYER3: format = u"MP3"; break;
    case MF_AAC_ADTS: case MF_AAC_ADIF: format = u"AAC"; break;
    case MF_M4A: format = u"M4A"; break;
    case MF_WMA: format = u"WMA"; break;
    case MF_OGG: format = u"OGG"; break;
    default: format = GetFormatByFileName(1, name); break;
  }
  Put(row->Format, 10, format);
  FillFileFields(row, st, info.TotalPlayTime);
}

void CDataManager::AddFileInfoToDB(const MHINFO* pFileInfo, const t_stat& aState, const std::u16string& aFileName,
                                   const std::u16string& aPath, bool updateFlag) {
  auto row = std::make_shared<Music_t>();
  FillMusicRow(*pFileInfo, aState, aFileName, aPath, row.get());
  if (updateFlag) {
    mMusicDBManager.UpdateOrAddFile(row.get());
  } else {
    EnterRow([this, row] { mMusicDBManager.AddFile(row.get(), 0); });
  }
}

bool CDataManager::FillVideoRow(const VEI_File_INFO& info, const t_stat& st, const std::u16string& name,
                                const std::u16string& path, Video_t* row) {
  std::memset(row, 0, sizeof *row);
  DBG_LINE(0x1000, "CDataManager::SetVideoData() aFileInfo.FileFormat = %d", static_cast<int>(info.FileFormat));
  // The camcorder's clip folders belong to the album.
  const bool clip_folder = path.rfind(u"/a/Videos/My video clips/", 0) == 0 || path.rfind(u"/b/My video clips/", 0) == 0;
  const bool album_clip = info.FileFormat == VEI_MP4_FILE && clip_folder;
  if (info.MovTitle != nullptr) {
    Put(row->Title, kRowText + 1, info.MovTitle);
  } else if (!album_clip) {
    // A clip without a title of its own is listed by title under its file name: a list of
    // "None" rows would leave a person nothing to choose by.
    Put(row->Title, kRowText + 1, name);
  } else {
    UTF8toUCS2(row->Title, kRowText + 1, get_text(LNONE, TheSetting.GetData(DATA_LANGUAGE)));
  }
  Put(row->FileName, MAX_NAME_SIZE, name);
  Put(row->Location, MAX_NAME_SIZE, path);
  std::u16string format;
  const std::u16string own = GetDetailFormatByFileName(2, name);
  switch (info.FileFormat) {
    case VEI_MP4_FILE: format = own == u"Unknown" ? u"MP4" : own; break;
    case VEI_ASF_FILE: format = own == u"Unknown" ? u"ASF" : own; break;
    case VEI_AVI_FILE: format = u"AVI"; break;
    default: format = GetFormatByFileName(2, name); break;
  }
  Put(row->Format, 10, format);
  FillFileFields(row, st, info.TimeDuration);
  return album_clip;
}

void CDataManager::SetVideoData(const VEI_File_INFO& aFileInfo, const t_stat& aState, const std::u16string& aFileName,
                                const std::u16string& aPath, bool updateFlag) {
  auto row = std::make_shared<Video_t>();
  if (FillVideoRow(aFileInfo, aState, aFileName, aPath, row.get())) {
    if (updateFlag) {
      mAlbumDBManager.UpdateOrAddVideoFile(row.get());
    } else {
      EnterRow([this, row] { mAlbumDBManager.AddVideoFile(row.get(), 0); });
    }
  } else if (updateFlag) {
    mVideoDBManager.UpdateOrAddFile(row.get());
  } else {
    EnterRow([this, row] { mVideoDBManager.AddFile(row.get(), 0); });
  }
}

void CDataManager::AddFileInfoToDBFV(const std::u16string& aFileName, const std::u16string& aPath,
                                     const std::u16string& aFullPath, bool aRefresh) {
  auto held = std::make_shared<FileViewer_t>();
  FileViewer_t& row = *held;
  Put(row.FileName, MAX_NAME_SIZE, aFileName);
  Put(row.Location, MAX_NAME_SIZE, aPath);
  // Without the entry's status the sizes and times stay 0 rather than another file's.
  t_stat st{};
  if (qnv5_stat(aFullPath.c_str(), &st) != 0) {
    DBG_LINE(0x4000000, "getFileSize file error: %d \r\n", qnv5_get_errno());
    st = t_stat{};
  }
  row.FileSize = st.st_size;
  row.FileType = GetFileType(aFileName);
  row.BTVisible = 0;
  row.Locked = static_cast<UINT8>(st.st_mode & 1);
  row.CreatedDate = st.st_mtime;
  if (aRefresh) {
    mFileViewerDBManager.UpdateFile(&row);
  } else {
    EnterRow([this, held] { mFileViewerDBManager.AddFile(held.get()); });
  }
}

// ---- Album art ----

std::u16string CDataManager::AlbumArtPath(const std::u16string& album) {
  UINT64 hash = 0xcbf29ce484222325ull;  // FNV-1a over the UTF-16 units
  for (char16_t c : album) {
    hash = (hash ^ (c & 0xFF)) * 0x100000001b3ull;
    hash = (hash ^ (c >> 8)) * 0x100000001b3ull;
  }
  std::u16string name = DB_ALBUMART_ROOT;
  for (int shift = 60; shift >= 0; shift -= 4) name += u"0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}

namespace {

// A source picture up to this size is kept beside its decoded record, so that the same picture
// met again is not decoded again.
constexpr UINT32 kKeptArtSource = 256 * 1024;

// The picture in the attached-picture buffer, stretched to 88 x 88 by the image service into
// the album's record (a JPEG may come from its Exif thumbnail): as WBMP when its type says so,
// otherwise by what its bytes are.
bool DecodeAlbumPicture(bool wbmp, UINT32 size, image* record, UINT16* full_w, UINT16* full_h) {
  CImageHandler handler;
  if (size > MPE_ATTACHED_PICTURE_MAX ||
      !handler.DecodeMemory(MPEAttachedPictureBuffer, size, wbmp, record, ALBUM_ART_SIDE, ALBUM_ART_SIDE, 0, true)) {
    return false;
  }
  handler.GetOrignImageSize(*full_w, *full_h);
  return true;
}

// Whether the file at `path` holds exactly `size` bytes equal to `record`.
bool HoldsRecord(const std::u16string& path, const void* record, size_t size) {
  const t_int32 fd = qnv5_open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  // One byte more than the record: a longer file is not the record.
  std::unique_ptr<UINT8[]> bytes(new UINT8[size + 1]);
  const t_int32 n = qnv5_read(fd, bytes.get(), static_cast<t_uint32>(size + 1));
  qnv5_close(fd);
  return n == static_cast<t_int32>(size) && std::memcmp(bytes.get(), record, size) == 0;
}

}  // namespace

// The album's file from the picture in the attached-picture buffer: the image header, the rows,
// zeros to the full size. False when no decoder took the picture.
//
// The songs of an album mostly carry the same picture, so a rebuild meets it again and again:
// when the buffer holds the very bytes (and WBMP choice) the record in memory was decoded from,
// the record is taken as it is, and a file that already holds it is not written again.
bool CDataManager::WriteAlbumArt(UINT32 size, const TAG_ELEMENT& apic, const std::u16string& wAlbum) {
  const bool wbmp =
      apic.Info != nullptr && std::strncmp(reinterpret_cast<const char*>(apic.Info), "image/wbmp", 10) == 0;
  const bool same = mAlbumArtImage != nullptr && !mArtSource.empty() && size <= MPE_ATTACHED_PICTURE_MAX &&
                    wbmp == mArtSourceWbmp && size == mArtSource.size() &&
                    std::memcmp(mArtSource.data(), MPEAttachedPictureBuffer, size) == 0;
  if (!same) {
    mArtHeldBy.clear();
    mArtSource.clear();
    std::free(mAlbumArtImage);
    mAlbumArtImage = static_cast<image*>(std::calloc(1, ALBUM_ART_SIZE));
    if (mAlbumArtImage == nullptr ||
        !DecodeAlbumPicture(wbmp, size, mAlbumArtImage, &mDecodedYUVWidth, &mDecodedYUVHeight)) {
      return false;
    }
    mResizedWidth = static_cast<UINT16>(mAlbumArtImage->imWidth);
    mResizedHeight = static_cast<UINT16>(mAlbumArtImage->imHeight);
    if (size <= kKeptArtSource) {
      mArtSource.assign(MPEAttachedPictureBuffer, MPEAttachedPictureBuffer + size);
      mArtSourceWbmp = wbmp;
    }
  }
  const std::u16string path = AlbumArtPath(wAlbum);
  // The album's file was found or made holding this very record earlier in the same library
  // walk: it is not read again for each of the album's songs. (Outside a walk it always is.)
  if (mBatchRows && path == mArtHeldBy) return true;
  if (HoldsRecord(path, mAlbumArtImage, ALBUM_ART_SIZE)) {
    mArtHeldBy = path;
    return true;
  }
  FileManager().createFolder(std::u16string(DB_ALBUMART_ROOT, std::char_traits<char16_t>::length(DB_ALBUMART_ROOT) - 1).c_str());
  if (fileManager.WriteFile(path, mAlbumArtImage, ALBUM_ART_SIZE) == 0) mArtHeldBy = path;
  return true;
}

void CDataManager::SaveAlbumArt(const MHINFO* aFileInfo, UINT32 aImageSize, const std::u16string& wAlbum) {
  mFileInfo = const_cast<MHINFO*>(aFileInfo);
  mImageSize = aImageSize;
  if (aFileInfo->ID3Info.Apic.Size == 0) {
    DBG_LINE(0x1, "[Music] Don't have ID3 Info!!! ");
    return;
  }
  if (mImageSize > MPE_ATTACHED_PICTURE_MAX) {
    DBG_LINE(0x1, "[Music] Decode fail : Album PIC File Size is big! [filesize:%d]", static_cast<int>(mImageSize));
    return;
  }
  if (!WriteAlbumArt(mImageSize, aFileInfo->ID3Info.Apic, wAlbum)) {
    DBG_LINE(0x1000, "[Album art] Album art image decode failure");
  }
}

// A JPEG the PC left for an album becomes the album's file; the JPEG goes either way, unless
// it is empty or too large to read.
void CDataManager::SaveWMIDAlbumArt(const std::u16string& aFullPath, const std::u16string& wAlbum) {
  DBG_LINE(0x1, "CDataManager::SaveWMIDAlbumArt ");
  const t_int32 fd = qnv5_open(aFullPath.c_str(), O_RDONLY);
  if (fd < 0) {
    DBG_LINE(0x1, "[SaveWMIDAlbumArt] Image file open error!!! ");
    return;
  }
  const off_t end = qnv5_lseek(fd, 0, SEEK_END);
  mImageSize = end < 0 ? 0 : static_cast<UINT32>(end);
  DBG_LINE(0x1, "CDataManager::SaveWMIDAlbumArt  mImageSize =%d", static_cast<int>(mImageSize));
  if (mImageSize == 0 || mImageSize > MPE_ATTACHED_PICTURE_MAX) {
    DBG_LINE(0x1, "[SaveWMIDAlbumArt] ERROR : File size is big!![fileSize:%d]", static_cast<int>(mImageSize));
    qnv5_close(fd);
    return;
  }
  qnv5_lseek(fd, 0, SEEK_SET);
  const t_int32 n = qnv5_read(fd, MPEAttachedPictureBuffer, mImageSize);
  if (n != static_cast<t_int32>(mImageSize)) {
    DBG_LINE(0x1, "[SaveWMIDAlbumArt] Image file read => [%d, %d]", static_cast<int>(n), static_cast<int>(mImageSize));
  }
  qnv5_close(fd);
  const TAG_ELEMENT jpeg = {mImageSize, 0, 0, reinterpret_cast<const UINT8*>("image/jpeg")};
  if (n <= 0 || !WriteAlbumArt(static_cast<UINT32>(n), jpeg, wAlbum)) {
    DBG_LINE(0x1000, "[SaveWMIDAlbumArt] Album art image decode failure");
  }
  fileManager.DeleteFile(aFullPath);
}

UINT16 CDataManager::MTPAlbumArtSave(const std::u16string& rootpath) { return AlbumArtOfTree(rootpath, 0); }

UINT16 CDataManager::AlbumArtOfTree(const std::u16string& rootpath, UINT32 depth) {
  t_DIR* dir = qnv5_opendir(rootpath.c_str());
  // A drive that went away is told from a folder that is not there: the caller stops on it.
  if (dir == nullptr) return datamgr::Gone(qnv5_get_errno()) ? DB_NO_ACCESS : DB_NO_DIR;
  t_stat st{};
  t_dirent* e = qnv5_readdir_stat(dir, &st);
  if (e == nullptr && datamgr::Gone(qnv5_get_errno())) {
    qnv5_closedir(dir);
    DBG_LINE(0x1000, "Err [DB] Drive ejected >> NU_NO_START.");
    return DB_NO_ACCESS;
  }
  if (DBG_ON(0x1000)) {
    char text[1024];
    UCS2toUTF8(text, sizeof text, reinterpret_cast<const UNICHAR*>(rootpath.c_str()));
    sprintln("CDataManager::SaveToDB ==> rootpath: %s", text);
  }
  std::vector<std::u16string> folders;
  for (; e != nullptr; e = qnv5_readdir_stat(dir, &st)) {
    const std::u16string name = e->d_name;
    if (st.st_mode & 0x10) {
      // Folders: not the dot entries nor hidden ones, names of at most 56 characters.
      if (name[0] != u'.' && name.size() <= 56) folders.push_back(name);
      continue;
    }
    AlbumArtOfFile(rootpath, name);
  }
  UINT16 result = DB_SUCCESS;
  if (datamgr::Gone(qnv5_get_errno())) {
    DBG_LINE(0x1000, "Err [DB] Drive ejected >> NU_NO_START.");
    result = DB_NO_ACCESS;
  }
  qnv5_closedir(dir);
  for (const std::u16string& f : folders) {
    const std::u16string sub = rootpath + f + u"/";
    // A tree a PC made may be deeper than the phone's paths: what does not fit is skipped.
    if (depth + 1 >= FileManager::kMaxDepth || sub.size() > FileManager::kMaxPath) {
      DBG_LINE(0x1000, "[Album art] folder too deep or path too long, skipped");
      continue;
    }
    AlbumArtOfTree(sub, depth + 1);
  }
  return result;
}

void CDataManager::AlbumArtOfFile(const std::u16string& folder, const std::u16string& name) {
  UNICHAR album[31] = {}, artist[31] = {};
  UINT32 art = 0;
  mMusicDBManager.GetAlbumInfoToMusicDB(datamgr::U(name), datamgr::U(folder), album, artist, &art);
  if (DBG_ON(0x1000)) {
    char a[128], b[128];
    UCS2toUTF8(a, sizeof a, album);
    UCS2toUTF8(b, sizeof b, artist);
    sprintln("[Album art] album  = %s", a);
    sprintln("[Album art] Artist  = %s", b);
    sprintln("[Album art] AlbumartImageSize = %d", static_cast<int>(art));
  }
  const std::u16string path = folder + name;
  if (art != 0) {
    // The PC may have sent a picture for the album.
    const std::u16string jpeg = MTP_AlbumArtPath(datamgr::S(album));
    if (jpeg.empty()) {
      DBG_LINE(0x1000, "[Album art] album text is no file name, skipped");
    } else if (GetRootFreeMemSize() > 0x100000) {
      SaveWMIDAlbumArt(jpeg, datamgr::S(album));
    } else if (qnv5_unlink(jpeg.c_str()) == 0) {
      mMusicDBManager.UpdateAlbumImageSize(0, datamgr::U(folder), datamgr::U(name));
    }
    return;
  }
  if (name.size() > 76 || GetFormatByExtension(name) != EXT_SOUND) return;
  MHINFO info = MEI_GetFileInfo(path.c_str(), 0, 1, GENERAL);
  const UINT32 apic = info.ID3Info.Apic.Size;
  if (apic != 0) {
    if (GetRootFreeMemSize() <= 0x100000) {
      mMusicDBManager.UpdateAlbumImageSize(0, datamgr::U(folder), datamgr::U(name));
    } else {
      // The engine refuses a picture larger than its buffer.
      const UINT32 n = MEI_ReadAPICData(path.c_str(), 0, 1, GENERAL, apic);
      UNICHAR tagAlbum[31] = {};
      MEI_GetTextFromID3Tag(tagAlbum, info.ID3Info.Album, 31);
      DBG_LINE(0x1000, "[Album art] Album art image is READY!!!");
      mMusicDBManager.UpdateAlbumImageSize(apic, datamgr::U(folder), datamgr::U(name));
      SaveAlbumArt(&info, n, datamgr::S(tagAlbum));
    }
  }
  MEI_ReleaseID3Buffer(&info.ID3Info);
}

void CDataManager::GetAlbum(const std::u16string& fullpath, UNICHAR* wAlbum, UNICHAR* wArtist, UINT32* imageSize) {
  const std::u16string folder = GetFilePath(fullpath), name = GetFileName(fullpath);
  mMusicDBManager.GetAlbumInfoToMusicDB(datamgr::U(name), datamgr::U(folder), wAlbum, wArtist, imageSize);
}

UINT32 CDataManager::GetAlbumartImageSize(const std::u16string& fullpath) {
  UINT32 id = 0, size = 0;
  if (mMusicDBManager.GetFileIDByName(GetFileName(fullpath), GetFilePath(fullpath), &id) != 0 || id == 0) return 0;
  if (mMusicDBManager.GetAlbumImageSize(id, &size) != 0) return 0;
  return size;
}

void CDataManager::DeleteAlbumArt(const std::u16string& aAlbumName) {
  if (mMusicDBManager.ExistFileIDByAlbum(reinterpret_cast<const UNICHAR*>(aAlbumName.c_str()))) {
    DBG_LINE(0x1, "[AlbumArt] CDataManager::DeleteAlbumArt  Exist File in DB");
    return;
  }
  DBG_LINE(0x1, "[AlbumArt] CDataManager::DeleteAlbumArt >> Deleted ");
  mArtHeldBy.clear();
  fileManager.DeleteFile(AlbumArtPath(aAlbumName));
}

// ---- Emptying a media folder ----

namespace {

void EmptyFolder(t_DIR* dir, const std::u16string& fullPath, UINT32 depth) {
  t_stat st{};
  for (t_dirent* e; (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
    const std::u16string name = e->d_name;
    if (name == u"." || name == u"..") continue;
    const std::u16string path = fullPath + u"/" + name;
    if (path.size() > FileManager::kMaxPath) {
      DBG_LINE(0x4000000, "MtpFunDirAllFormat: path too long, skipped");
      continue;
    }
    if (!(st.st_mode & 0x10)) {
      if (path.find(u"WMPInfo.xml") == std::u16string::npos && qnv5_unlink(path.c_str()) != 0) {
        DBG_LINE(0x4000000, "unlink Err errno = %d,  %s(%d)", qnv5_get_errno(), __FILE__, __LINE__);
      }
      continue;
    }
    if (depth + 1 >= FileManager::kMaxDepth) {
      DBG_LINE(0x4000000, "MtpFunDirAllFormat: folder too deep, skipped");
      continue;
    }
    t_DIR* sub = qnv5_opendir(path.c_str());
    if (sub == nullptr) {
      DBG_LINE(0x4000000, "MtpFunDirAllFormat() : Opendir Err errno = %d,  %s(%d)", qnv5_get_errno(), __FILE__, __LINE__);
      continue;
    }
    EmptyFolder(sub, path, depth + 1);
    if (qnv5_cleandir(sub) != 0) {
      DBG_LINE(0x4000000, "MtpFunDirAllFormat cleandir Err errno = %d,  %s(%d)", qnv5_get_errno(), __FILE__, __LINE__);
    }
    if (qnv5_closedir(sub) != 0) {
      DBG_LINE(0x4000000, "MtpFunDirAllFormat closedir Err errno = %d,  %s(%d)", qnv5_get_errno(), __FILE__, __LINE__);
    }
    if (qnv5_rmdir(path.c_str()) != 0) {
      DBG_LINE(0x4000000, "MtpFunDirAllFormat rmdir Err errno = %d,  %s(%d)", qnv5_get_errno(), __FILE__, __LINE__);
    }
  }
}

}  // namespace

INT32 CDataManager::MtpFunDirAllFormat(const std::u16string& fullPath) {
  t_DIR* dir = qnv5_opendir(fullPath.c_str());
  if (dir == nullptr) {
    DBG_LINE(0x4000000, "[CDataManager] MtpFunDirAllFormat: opendir Err : %d", qnv5_get_errno());
    return -1;
  }
  EmptyFolder(dir, fullPath, 0);
  qnv5_closedir(dir);
  return 0;
}

// ---- Play queue ----

namespace {

UNICHAR* NewText(size_t room, const std::u16string& text) {
  auto* out = new UNICHAR[room]();
  Put(out, static_cast<UINT32>(room), text);
  return out;
}


template <class Table>
UINT32 LastPlayed(Table& table, UNICHAR* pCategory) {
  UINT32 file = 0;
  INT32 code = 0;
  UNICHAR name[256] = {}, folder[256] = {}, list[256] = {};
  if (table.GetLastPlayInfo(&file, name, folder, &code, list) != 0) return file;
  const std::u16string text = code == -2 ? ListText(LPMP_MOST_PLAYED)
                              : code == -1 ? ListText(LPMP_RECENTLY_PLAYED)
                              : code == 0  ? ListText(LPMP_ALL)
                                           : std::u16string(reinterpret_cast<const char16_t*>(list));
  Put(pCategory, 256, text);
  return file;
}

}  // namespace

UINT8 CDataManager::QueueOrder(bool music, UINT8 listBy) {
  if (listBy == ECMD_PMP_LIST_BY_PLAY_COUNT) return ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB;
  if (listBy == ECMD_PMP_LIST_BY_FILENAME || listBy == ECMD_PMP_LIST_BY_TITLE) return listBy;
  if (music && listBy >= ECMD_PMP_LIST_BY_ARTIST && listBy <= ECMD_PMP_LIST_BY_TITLE) return listBy;
  return ECMD_PMP_LIST_BY_FILENAME;
}

UINT32 CDataManager::GetLastPlayedMusic(UNICHAR* pCategory) { return LastPlayed(mMusicDBManager, pCategory); }
UINT32 CDataManager::GetLastPlayedMovie(UNICHAR* pCategory) { return LastPlayed(mVideoDBManager, pCategory); }

void CDataManager::GetInitialPlaylist(bool aMusicFlag, const UNICHAR* aPlaylist, UINT32* aFileID,
                                      CPlaylistVector& aVector, bool callbyMain) {
  UNICHAR name[256] = {};
  if (callbyMain) {
    *aFileID = aMusicFlag ? GetLastPlayedMusic(name) : GetLastPlayedMovie(name);
  } else {
    Put(name, 256, reinterpret_cast<const char16_t*>(aPlaylist));
  }
  const std::u16string list = reinterpret_cast<const char16_t*>(name);
  FSDB_ResultSet* rs = nullptr;
  UINT16 rc = 0;
  bool history = true;  // the all-files and history queries carry the full column set
  const UINT8 noCard = gTflashStatus == 0 ? 1 : 0;
  auto all = [&](UINT8 code, UINT32 limit, UINT8 tflash) {
    return aMusicFlag ? mMusicDBManager.GetFileListAll(&rs, code, limit, tflash)
                      : mVideoDBManager.GetFileListAll(&rs, code, limit, tflash);
  };
  if (list == ListText(LPMP_ALL)) {
    UINT8 listBy = 0;
    if (aMusicFlag) {
      gDBMusicSetting.GetListBy(&listBy);
    } else {
      gDBVideoSetting.GetListBy(&listBy);
    }
    rc = all(QueueOrder(aMusicFlag, listBy), 1000, noCard);
  } else if (list == ListText(LPMP_RECENTLY_PLAYED)) {
    rc = all(ECMD_PMP_LAST_PLAYED_DATE, 0, 0);
  } else if (list == ListText(LPMP_MOST_PLAYED)) {
    rc = all(ECMD_PMP_LIST_BY_PLAY_COUNT, 0, 0);
  } else {
    history = false;
    rc = aMusicFlag ? mMusicDBManager.GetFileListByPlaylist(&rs, name) : mVideoDBManager.GetFileListByPlaylist(&rs, name);
  }
  if (rc != 0) return;
  // Columns: FileID, FileName, Location, BTVisible, Locked, then Title, PlayCount, DoNotPlay
  // (and Album for music) for the library lists, or DoNotPlay for a playlist.
  const FSDB_UINT16 doNotPlay = history ? 7 : 5;
  while (FSDB_Next(rs) == FSDB_ROW) {
    CPlayFileInfo e;
    FSDB_INT32 id = 0, bt = 0, locked = 0, skip = 0;
    FSDB_GetInt32(rs, 0, &id);
    FSDB_GetInt32(rs, 3, &bt);
    FSDB_GetInt32(rs, 4, &locked);
    FSDB_GetInt32(rs, doNotPlay, &skip);
    e.mFileId = static_cast<UINT32>(id);
    e.mFilePath = NewText(512, Cell(rs, 2) + Cell(rs, 1));
    e.mPlaylistName = NewText(256, list);
    e.mAlbumName = NewText(256, aMusicFlag && history ? Cell(rs, 8) : u"");
    e.mBTVisibility = bt != 0;
    e.mLocked = locked != 0;
    e.mDoNotPlay = skip != 0;
    aVector.push_back(e);
  }
  FSDB_CloseResultSet(&rs);
}
