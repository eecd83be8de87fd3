// The library lists for the list boxes, over any list that takes rows as the list box does
// (AddItem, AddSubListBoxItem, SelectItemFront): one row per file with its marks, folding rows
// for the built-in lists, the playlists and the groups, and the check-box lists of a selection.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "Apps/Common/Controls/inc/ListBox.h"

namespace datamgr::lists {



// One file row of a list query. The library lists carry the title and play count before the
// do-not-play flag; the group, playlist and selection lists do not.
struct FileRow {
  UINT32 id = 0;
  std::u16string name, location, title;
  bool bt = false, locked = false, doNotPlay = false;
  std::u16string Path() const { return location + name; }
  bool OnCard() const { return location.rfind(tflashpath, 0) == 0; }
};

enum class Layout { kLibrary, kShort };

// How often a walk gives the UI lock to other tasks: the music fill every tenth row, the
// video and selection fills every row.
struct Pace {
  UINT32 every;
};
inline constexpr Pace kMusicPace{10}, kEveryRow{1};

inline std::vector<FileRow> ReadFiles(FSDB_ResultSet* rs, Layout layout, Pace pace) {
  std::vector<FileRow> rows;
  for (UINT32 n = 0;; ++n) {
    if (n % pace.every == 0) MGrafixProc::UpdateUILock();
    if (FSDB_Next(rs) != FSDB_ROW) break;
    FileRow r;
    r.id = static_cast<UINT32>(IntCell(rs, 0));
    r.name = Cell(rs, 1);
    r.location = Cell(rs, 2);
    r.bt = IntCell(rs, 3) != 0;
    r.locked = IntCell(rs, 4) != 0;
    if (layout == Layout::kLibrary) {
      r.title = Cell(rs, 5);
      r.doNotPlay = IntCell(rs, 7) != 0;
    } else {
      r.doNotPlay = IntCell(rs, 5) != 0;
    }
    rows.push_back(r);
  }
  FSDB_CloseResultSet(&rs);
  return rows;
}

inline std::vector<std::u16string> ReadNames(FSDB_ResultSet* rs, Pace pace) {
  std::vector<std::u16string> names;
  for (UINT32 n = 0;; ++n) {
    if (n % pace.every == 0) MGrafixProc::UpdateUILock();
    if (FSDB_Next(rs) != FSDB_ROW) break;
    names.push_back(Cell(rs, 0));
  }
  FSDB_CloseResultSet(&rs);
  return names;
}

// A query's rows, or nothing when it failed; `ok` says which.
template <class Query>
std::vector<FileRow> Files(Query query, Layout layout, Pace pace, bool* ok = nullptr) {
  FSDB_ResultSet* rs = nullptr;
  const UINT16 rc = query(&rs);
  if (ok != nullptr) *ok = rc == 0;
  if (rc != 0) {
    if (rs != nullptr) FSDB_CloseResultSet(&rs);
    return {};
  }
  return ReadFiles(rs, layout, pace);
}

// The marks a file row carries: Bluetooth (from the card's shared setting for a card file
// where `cardVisibility` says so), lock, do-not-play, and the removed-card mark where
// `cardMark` says so and no card is present.
struct Marks {
  bool cardVisibility;
  bool cardMark;
  bool mmcVisible;  // the memory card's shared Bluetooth setting, read once per fill
};

inline bool Visible(const FileRow& r, const Marks& m) {
  const std::u16string path = r.Path();
  return m.cardVisibility && path.size() > 1 && path[1] == u'b' ? m.mmcVisible : r.bt;
}

inline UINT32 TypeOf(UINT32 base, const FileRow& r, const Marks& m) {
  UINT32 t = base;
  if (Visible(r, m)) t |= EListBTVisibility;
  if (r.locked) t |= EListLockImage;
  if (r.doNotPlay) t |= EListDoNotPlayImage;
  if (m.cardMark && gTflashStatus == 0 && r.OnCard()) t |= EListRemovedFile;
  return t;
}

inline bool MmcVisible() {
  UINT8 v = 0;
  gSetting.GetBTVisibleForMMC(&v);
  return v != 0;
}

inline UINT8 NoCard() { return gTflashStatus == 0 ? 1 : 0; }

inline UINT32 ExpandRatio(size_t rows) { return static_cast<UINT32>(rows < 1 ? 1 : rows > 4 ? 4 : rows); }

template <class Box>
void AddFile(Box* box, const std::u16string& text, UINT32 type, const FileRow& r) {
  const std::u16string path = r.Path();
  box->AddItem(U(text), type, U(path), -1, r.id, false, 0, 1, 0);
}

// A folding row with its files under it.
template <class Box>
void AddFolder(Box* box, const std::u16string& text, UINT32 type, const UNICHAR* additional,
               const std::vector<FileRow>& files, UINT32 subBase, const Marks& m) {
  const UINT32 at = box->AddItem(U(text), type | ESubListBox, additional, -1, 0, false, 0,
                                 ExpandRatio(files.size()), 0);
  for (const FileRow& r : files) {
    const std::u16string path = r.Path();
    box->AddSubListBoxItem(at, U(r.name), TypeOf(subBase, r, m), U(path),
                           -1, r.id);
  }
}

template <class Box>
void AddEmpty(Box* box, UINT32 type) {
  const std::u16string empty = ListText(LPMP_EMPTY);
  box->AddItem(U(empty), type, nullptr, -1, 0, false, 0, 1, 0);
}

// The two built-in lists are named by these texts; a whole-text match, so a playlist whose
// name merely begins with one of them stays a playlist.
enum class Builtin { kNone, kRecent, kMost };
inline Builtin BuiltinByName(const std::u16string& name) {
  if (name == ListText(LPMP_RECENTLY_PLAYED)) return Builtin::kRecent;
  if (name == ListText(LPMP_MOST_PLAYED)) return Builtin::kMost;
  return Builtin::kNone;
}

// What differs between the music and the video library in a fill.
struct Library {
  PlaylistDB& lists;
  bool music;
  Pace pace;
  UINT16 GetFileListAll(FSDB_ResultSet** rs, UINT8 code, UINT32 limit, UINT8 tflash) const {
    return music ? mMusicDBManager.GetFileListAll(rs, code, limit, tflash)
                 : mVideoDBManager.GetFileListAll(rs, code, limit, tflash);
  }
  UINT16 GetFileList(FSDB_ResultSet** rs, UINT8 code, UINT8 tflash) const {
    return music ? mMusicDBManager.GetFileList(rs, code, tflash) : mVideoDBManager.GetFileList(rs, code, tflash);
  }
  UINT16 GetFileListBy(FSDB_ResultSet** rs, UINT8 code, const std::u16string& value, UINT8 tflash) const {
    return music ? mMusicDBManager.GetFileListBy(rs, code, U(value), tflash)
                 : mVideoDBManager.GetFileListBy(rs, code, U(value), tflash);
  }
};

inline Library Music() { return {mMusicDBManager, true, kMusicPace}; }
inline Library Video() { return {mVideoDBManager, false, kEveryRow}; }

template <class Box>
void DefaultList(const Library& lib, Box* box, const UNICHAR* category, INT32 sortType) {
  bool ok = false;
  const std::vector<FileRow> files = Files(
      [&](FSDB_ResultSet** rs) { return lib.GetFileListAll(rs, static_cast<UINT8>(sortType), 10, 0); },
      Layout::kLibrary, lib.pace, &ok);
  if (!ok) return;
  const Marks marks{false, lib.music, false};
  AddFolder(box, S(category), EListText, nullptr, files, EListText, marks);
}

template <class Box>
void ListBy(const Library& lib, Box* box, INT32 option, INT32 listby, UINT32 tab, const UNICHAR* subTitle) {
  const UINT32 base = static_cast<UINT32>(option);
  const std::u16string sub = S(subTitle);
  const UINT8 noCard = NoCard();
  UINT16* status = lib.music ? nullptr : &gCheckvideoDBerrStatus;
  if (status != nullptr) *status = 0;
  bool ok = false;
  UINT16 rc = 0;
  if (tab == 1) {
    const Marks marks{true, true, MmcVisible()};
    if (listby == ECMD_PMP_OPEN_PLAYLIST) {
      const Builtin builtin = BuiltinByName(sub);
      const std::vector<FileRow> files =
          builtin == Builtin::kNone
              ? Files([&](FSDB_ResultSet** rs) { return rc = lib.lists.GetFileListByPlaylist(rs, U(sub)); },
                      Layout::kShort, lib.pace, &ok)
              : Files(
                    [&](FSDB_ResultSet** rs) {
                      return rc = lib.GetFileListAll(
                          rs, builtin == Builtin::kRecent ? ECMD_PMP_LAST_PLAYED_DATE : ECMD_PMP_LIST_BY_PLAY_COUNT, 10,
                          0);
                    },
                    Layout::kLibrary, lib.pace, &ok);
      if (status != nullptr) *status = rc;
      for (const FileRow& r : files) AddFile(box, r.name, TypeOf(base, r, marks), r);
      if (ok && files.empty()) {
        AddEmpty(box, base);
        if (lib.music) remove_fileID = true;
      }
      return;
    }
    // The overview: the two built-in lists, then every playlist folded.
    const std::u16string recent = ListText(LPMP_RECENTLY_PLAYED), most = ListText(LPMP_MOST_PLAYED);
    DefaultList(lib, box, U(recent), ECMD_PMP_LAST_PLAYED_DATE);
    DefaultList(lib, box, U(most), ECMD_PMP_LIST_BY_PLAY_COUNT);
    FSDB_ResultSet* rs = nullptr;
    if (lib.lists.GetPlaylist(&rs) != 0) {
      if (rs != nullptr) FSDB_CloseResultSet(&rs);
      return;
    }
    for (const std::u16string& name : ReadNames(rs, lib.pace)) {
      bool listed = false;
      const std::vector<FileRow> files = Files(
          [&](FSDB_ResultSet** r) { return lib.lists.GetFileListByPlaylist(r, U(name)); }, Layout::kShort, lib.pace,
          &listed);
      if (listed) AddFolder(box, name, base, nullptr, files, base, marks);
    }
    return;
  }
  const Marks marks{true, false, MmcVisible()};
  const UINT8 code = static_cast<UINT8>(listby == -1 ? ECMD_PMP_LIST_BY_FILENAME : listby);
  size_t outer = 0;
  if (code == ECMD_PMP_LIST_BY_FILENAME || code == ECMD_PMP_LIST_BY_TITLE || code == ECMD_PMP_LIST_BY_PLAY_COUNT) {
    const UINT8 query = code == ECMD_PMP_LIST_BY_PLAY_COUNT ? UINT8{ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB} : code;
    const std::vector<FileRow> files = Files(
        [&](FSDB_ResultSet** rs) { return rc = lib.GetFileListAll(rs, query, 0, noCard); }, Layout::kLibrary, lib.pace,
        &ok);
    for (const FileRow& r : files) AddFile(box, code == ECMD_PMP_LIST_BY_TITLE ? r.title : r.name, TypeOf(base, r, marks), r);
    outer = files.size();
  } else if (!sub.empty()) {
    const std::vector<FileRow> files = Files(
        [&](FSDB_ResultSet** rs) { return rc = lib.GetFileListBy(rs, code, sub, noCard); }, Layout::kShort, lib.pace,
        &ok);
    for (const FileRow& r : files) AddFile(box, r.name, TypeOf(base, r, marks), r);
    outer = files.size();
  } else {
    // The groups (artists, albums, genres) with their files folded under them.
    FSDB_ResultSet* rs = nullptr;
    rc = lib.GetFileList(&rs, code, lib.music ? noCard : 0);
    ok = rc == 0;
    std::vector<std::u16string> groups;
    if (ok) {
      groups = ReadNames(rs, lib.pace);
    } else if (rs != nullptr) {
      FSDB_CloseResultSet(&rs);
    }
    const UINT32 subBase = lib.music ? ((base & ~static_cast<UINT32>(EListAlbumArt)) | EListText) : base;
    for (const std::u16string& group : groups) {
      bool listed = false;
      const std::vector<FileRow> files = Files(
          [&](FSDB_ResultSet** r) { return lib.GetFileListBy(r, code, group, noCard); }, Layout::kShort, lib.pace,
          &listed);
      if (listed) AddFolder(box, group, base, lib.music ? U(group) : nullptr, files, subBase, marks);
    }
    outer = groups.size();
  }
  if (status != nullptr) *status = rc;
  if (ok && outer == 0) AddEmpty(box, base);
}

// Row 0 of a selection: all files.
template <class Box>
void AddAll(Box* box, UINT32 type, bool checked) {
  const std::u16string all = ListText(LPMP_ALL);
  const UINT32 at = box->AddItem(U(all), type, nullptr, -1, 0, false, 0, 1, 0);
  if (checked) box->SelectItemFront(at, true);
}

template <class Box>
BOOL SelectList(const Library& lib, Box* box, INT32 option, UINT32 tab, INT32 listby, INT32 selectOpt,
                const UNICHAR* text) {
  const UINT32 base = static_cast<UINT32>(option);
  const std::u16string name = S(text);
  const UINT8 noCard = NoCard();
  const UINT8 code = static_cast<UINT8>(listby == -1                           ? ECMD_PMP_LIST_BY_FILENAME
                                        : listby == ECMD_PMP_LIST_BY_PLAY_COUNT ? ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB
                                                                                : listby);
  bool ok = false;
  std::vector<FileRow> files;
  Layout layout = Layout::kShort;
  if (tab == 0) {
    if (code == ECMD_PMP_LIST_BY_FILENAME || code == ECMD_PMP_LIST_BY_TITLE ||
        code == ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB) {
      layout = Layout::kLibrary;
      files = Files([&](FSDB_ResultSet** rs) { return lib.GetFileListAll(rs, code, 0, noCard); }, layout, kEveryRow, &ok);
    } else {
      files = Files([&](FSDB_ResultSet** rs) { return lib.GetFileListBy(rs, code, name, noCard); }, layout, kEveryRow,
                    &ok);
    }
  } else if (tab == 1) {
    if (selectOpt == ECMD_PMP_ADD_MUSIC_FROM_ALL) {
      files = Files([&](FSDB_ResultSet** rs) { return lib.lists.GetFileListAllExceptThisPlaylist(rs, U(name), noCard); },
                    layout, kEveryRow, &ok);
    } else if (selectOpt == ECMD_PMP_DELETE_MULTIPLE) {
      // Deleting playlists: one checked row per playlist name.
      FSDB_ResultSet* rs = nullptr;
      ok = lib.lists.GetPlaylist(&rs) == 0;
      std::vector<std::u16string> names;
      if (ok) {
        names = ReadNames(rs, kEveryRow);
      } else if (rs != nullptr) {
        FSDB_CloseResultSet(&rs);
      }
      if (!ok) return 0;
      if (names.empty()) {
        if (lib.music) AddEmpty(box, base);
        return 0;
      }
      AddAll(box, base, true);
      for (const std::u16string& n : names) {
        const UINT32 at = box->AddItem(U(n), base, nullptr, -1, 0, false, 0, 1, 0);
        box->SelectItemFront(at, true);
      }
      return 0;
    } else {
      const Builtin builtin = BuiltinByName(name);
      if (builtin == Builtin::kNone) {
        files = Files([&](FSDB_ResultSet** rs) { return lib.lists.GetFileListByPlaylist(rs, U(name)); }, layout,
                      kEveryRow, &ok);
      } else {
        layout = Layout::kLibrary;
        const UINT8 history = builtin == Builtin::kRecent ? ECMD_PMP_LAST_PLAYED_DATE : ECMD_PMP_LIST_BY_PLAY_COUNT;
        files = Files([&](FSDB_ResultSet** rs) { return lib.GetFileListAll(rs, history, 0, 0); }, layout, kEveryRow,
                      &ok);
      }
    }
  }
  if (!ok) return 0;
  const bool deleting = selectOpt == ECMD_PMP_DELETE_MULTIPLE;
  if (files.empty()) {
    if (deleting && lib.music) AddEmpty(box, base);
    return 0;
  }
  AddAll(box, base, deleting);
  const Marks marks{true, true, MmcVisible()};
  BOOL cardListed = 0;
  bool allChecked = true;
  for (const FileRow& r : files) {
    const bool titled = code == ECMD_PMP_LIST_BY_TITLE && layout == Layout::kLibrary;
    const UINT32 type = base | (gTflashStatus == 0 && r.OnCard() ? UINT32{EListRemovedFile} : 0u);
    const UINT32 at = box->AddItem(U(titled ? r.title : r.name), type, U(r.Path()), -1, r.id,
                                   false, 0, 1, 0);
    bool checked = false;
    if (deleting) {
      checked = true;
    } else if (selectOpt == ECMD_PMP_BT_VISIBILITY_MULTIPLE) {
      checked = Visible(r, marks);
      const std::u16string path = r.Path();
      if (path.size() > 1 && path[1] == u'b') cardListed = 1;
    } else if (selectOpt == ECMD_PMP_DO_NOT_PLAY_MULTIPLE) {
      checked = r.doNotPlay;
    }
    if (checked) box->SelectItemFront(at, true);
    allChecked = allChecked && checked;
  }
  if (allChecked && (selectOpt == ECMD_PMP_BT_VISIBILITY_MULTIPLE || selectOpt == ECMD_PMP_DO_NOT_PLAY_MULTIPLE)) {
    box->SelectItemFront(0, true);
  }
  return cardListed;
}


// Documents of a known type, row 0 for all of them.
template <class Box>
BOOL SelectDocuments(Box* box, INT32 option, INT32 selectOpt) {
  if (selectOpt != ECMD_FILEVIEWER_DELETE_MULTIPLE && selectOpt != ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE) return 0;
  FSDB_ResultSet* rs = nullptr;
  if (mFileViewerDBManager.GetFileListAll(&rs, NoCard()) != 0) {
    if (rs != nullptr) FSDB_CloseResultSet(&rs);
    return 0;
  }
  // FileID, FileName, Location, FileType, BTVisible, ...; documents of no known type stay out.
  std::vector<FileRow> files;
  while (true) {
    MGrafixProc::UpdateUILock();
    if (FSDB_Next(rs) != FSDB_ROW) break;
    if (IntCell(rs, 3) == 0) continue;
    FileRow r;
    r.id = static_cast<UINT32>(IntCell(rs, 0));
    r.name = Cell(rs, 1);
    r.location = Cell(rs, 2);
    r.bt = IntCell(rs, 4) != 0;
    files.push_back(r);
  }
  FSDB_CloseResultSet(&rs);
  if (files.empty()) return 0;
  const bool deleting = selectOpt == ECMD_FILEVIEWER_DELETE_MULTIPLE;
  const UINT32 base = static_cast<UINT32>(option);
  AddAll(box, base, deleting);
  const Marks marks{true, false, MmcVisible()};
  BOOL cardListed = 0;
  bool allChecked = true;
  for (const FileRow& r : files) {
    const UINT32 at = box->AddItem(U(r.name), base, U(r.Path()), -1, r.id, false, 0, 1, 0);
    const bool checked = deleting || Visible(r, marks);
    if (!deleting && r.location.size() > 1 && r.location[1] == u'b') cardListed = 1;
    if (checked) box->SelectItemFront(at, true);
    allChecked = allChecked && checked;
  }
  if (!deleting && allChecked) box->SelectItemFront(0, true);
  return cardListed;
}

}  // namespace datamgr::lists
