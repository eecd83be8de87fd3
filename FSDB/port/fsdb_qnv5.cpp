// The page store on /c/. Every piece is written by one create-write-close, so the file system
// has it on the medium when the call returns; the engine's syncs only push out the journal's
// newest piece, which the store assembles in memory because the engine writes a journal
// record as three small writes. That piece is written before any database page, so the
// journal always reaches the drive ahead of the pages it protects, whatever the sync level.

#include "FSDB/port/fsdb_qnv5.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "QNV5/API/qnv5.h"

namespace {

const char* const kFolder[QNV5_MAX_FILE] = {DB_PATH, JOURNAL_PATH, CKPT_PATH};

// Sizes of the logical files in bytes: the end of the highest piece present.
uint64_t fsdbFileSize[QNV5_MAX_FILE];

// The newest piece of the journal (or the other file), not yet on the drive.
struct PendingPiece {
  int id = -1;
  uint32_t number = 0;
  uint32_t length = 0;
  uint8_t data[FSDB_PAGE_SIZE];
};
PendingPiece pending;

char fpath[32];
t_char wfpath[64];

const t_char* WidePath(const char* folder, int number) {
  if (number < 0) {
    std::snprintf(fpath, sizeof fpath, "%s", folder);
  } else {
    std::snprintf(fpath, sizeof fpath, "%s/%05d", folder, number);
  }
  std::memset(wfpath, 0, sizeof wfpath);
  for (size_t i = 0; fpath[i] != '\0'; ++i) wfpath[i] = static_cast<unsigned char>(fpath[i]);
  return wfpath;
}

bool Missing(t_int32 err) { return err == QNV5_ENOENT; }

// Opens with the retries the flash drive sometimes needs; a file that is not there is not
// retried. The file system's error is left in *err.
t_int32 SafeOpen(const char* folder, int number, t_uint32 flags, t_int32* err) {
  t_int32 fd = -1;
  for (int attempt = 0; attempt <= FSDB_QNV5_RETRY_COUNT; ++attempt) {
    fd = qnv5_open(WidePath(folder, number), flags);
    if (fd >= 0) return fd;
    *err = qnv5_get_errno();
    if (Missing(*err)) break;
  }
  return fd;
}

int SafeClose(t_int32 fd) {
  for (int attempt = 0; attempt <= FSDB_QNV5_RETRY_COUNT; ++attempt) {
    if (qnv5_close(fd) == 0) return FSDB_QNV5_SUCCESS;
  }
  return FSDB_QNV5_FAILURE;
}

int SafeErase(const char* folder, int number) {
  for (int attempt = 0; attempt <= FSDB_QNV5_RETRY_COUNT; ++attempt) {
    if (qnv5_unlink(WidePath(folder, number)) == 0) return FSDB_QNV5_SUCCESS;
    if (Missing(qnv5_get_errno())) return FSDB_QNV5_SUCCESS;
  }
  return FSDB_QNV5_FAILURE;
}

// Reads up to `length` bytes of a piece from `offset`; *got is what the piece held. A missing
// piece gives 0 bytes; a piece that exists but cannot be read is a failure, never zeros.
int ReadPiece(const char* folder, int number, uint32_t offset, void* buffer, uint32_t length, uint32_t* got) {
  *got = 0;
  t_int32 err = 0;
  const t_int32 fd = SafeOpen(folder, number, O_RDONLY, &err);
  if (fd < 0) return Missing(err) ? FSDB_QNV5_SUCCESS : FSDB_QNV5_FAILURE;
  int rc = FSDB_QNV5_SUCCESS;
  if (offset > 0 && qnv5_lseek(fd, offset, SEEK_SET) != static_cast<off_t>(offset)) {
    // A piece shorter than the offset holds nothing there.
    t_stat st{};
    if (qnv5_fstat(fd, &st) != 0 || st.st_size > offset) rc = FSDB_QNV5_FAILURE;
  } else {
    t_int32 n = -1;
    for (int attempt = 0; attempt <= FSDB_QNV5_RETRY_COUNT && n < 0; ++attempt) n = qnv5_read(fd, buffer, length);
    if (n < 0) {
      rc = FSDB_QNV5_FAILURE;
    } else {
      *got = static_cast<uint32_t>(n);
    }
  }
  if (SafeClose(fd) != FSDB_QNV5_SUCCESS) rc = FSDB_QNV5_FAILURE;
  return rc;
}

// One create-write-close of a whole piece.
int WritePiece(const char* folder, int number, const void* data, uint32_t length) {
  if (length == 0) return FSDB_QNV5_FAILURE;
  t_int32 err = 0;
  const t_int32 fd = SafeOpen(folder, number, O_CREAT | O_RDWR, &err);
  if (fd < 0) return err == QNV5_ENOSPC ? FSDB_QNV5_FULL : FSDB_QNV5_FAILURE;
  const t_int32 n = qnv5_write(fd, data, length);
  const t_int32 werr = n == static_cast<t_int32>(length) ? 0 : qnv5_get_errno();
  const int closed = SafeClose(fd);
  if (werr != 0) return werr == QNV5_ENOSPC ? FSDB_QNV5_FULL : FSDB_QNV5_FAILURE;
  return closed;
}

int FlushPending() {
  if (pending.id < 0) return FSDB_QNV5_SUCCESS;
  const int rc = WritePiece(kFolder[pending.id], static_cast<int>(pending.number), pending.data, pending.length);
  if (rc == FSDB_QNV5_SUCCESS) pending.id = -1;
  return rc;
}

void DropPending(int id) {
  if (pending.id == id) pending.id = -1;
}

// Loads a piece into the pending slot, flushing what the slot held.
int LoadPending(int id, uint32_t number) {
  if (pending.id == id && pending.number == number) return FSDB_QNV5_SUCCESS;
  int rc = FlushPending();
  if (rc != FSDB_QNV5_SUCCESS) return rc;
  std::memset(pending.data, 0, sizeof pending.data);
  uint32_t got = 0;
  const uint64_t start = uint64_t{number - 1} * FSDB_PAGE_SIZE;
  if (start < fsdbFileSize[id]) {
    rc = ReadPiece(kFolder[id], static_cast<int>(number), 0, pending.data, FSDB_PAGE_SIZE, &got);
    if (rc != FSDB_QNV5_SUCCESS) return rc;
  }
  pending.id = id;
  pending.number = number;
  pending.length = got;
  return FSDB_QNV5_SUCCESS;
}

uint32_t PieceCount(uint64_t size) { return static_cast<uint32_t>((size + FSDB_PAGE_SIZE - 1) / FSDB_PAGE_SIZE); }

// The numbered files of a folder with their lengths; false when it cannot be listed.
struct Entry {
  int number;
  uint32_t size;
};
bool ListFolder(const char* folder, std::vector<Entry>* out) {
  t_DIR* d = qnv5_opendir(WidePath(folder, -1));
  if (d == nullptr) return false;
  t_stat st{};
  while (const t_dirent* e = qnv5_readdir_stat(d, &st)) {
    int number = 0;
    int digits = 0;
    for (const t_char* p = e->d_name; *p >= u'0' && *p <= u'9' && digits < 6; ++p, ++digits) {
      number = number * 10 + (*p - u'0');
    }
    if (digits == 0 || e->d_name[digits] != 0 || number > static_cast<int>(FSDB_MAX_PAGES)) continue;
    out->push_back({number, st.st_size});
  }
  const bool ended = qnv5_get_errno() == QNV5_ENOENT;
  qnv5_closedir(d);
  return ended;
}

int EraseAllFiles(int id) {
  std::vector<Entry> entries;
  if (!ListFolder(kFolder[id], &entries)) return FSDB_QNV5_FAILURE;
  int rc = FSDB_QNV5_SUCCESS;
  for (const Entry& e : entries) {
    if (SafeErase(kFolder[id], e.number) != FSDB_QNV5_SUCCESS) rc = FSDB_QNV5_FAILURE;
  }
  DropPending(id);
  fsdbFileSize[id] = 0;
  return rc;
}

// Erases pieces first..last in ascending order.
int ErasePieces(int id, uint32_t first, uint32_t last) {
  int rc = FSDB_QNV5_SUCCESS;
  for (uint32_t n = first; n <= last && n != 0; ++n) {
    if (SafeErase(kFolder[id], static_cast<int>(n)) != FSDB_QNV5_SUCCESS) rc = FSDB_QNV5_FAILURE;
  }
  return rc;
}

// Learns a file's size from its folder. Empty pieces are what an interrupted create leaves.
int ScanFolder(int id) {
  std::vector<Entry> entries;
  if (!ListFolder(kFolder[id], &entries)) return FSDB_QNV5_FAILURE;
  int highest = 0;
  uint32_t lastSize = 0;
  bool first = false;
  for (const Entry& e : entries) {
    if (e.size == 0) {
      SafeErase(kFolder[id], e.number);
      continue;
    }
    if (e.number == 1) first = true;
    if (e.number > highest) {
      highest = e.number;
      lastSize = e.size > FSDB_PAGE_SIZE ? FSDB_PAGE_SIZE : e.size;
    }
  }
  if (id == JOURNAL_ID && highest > 0 && !first) {
    // The commit erased the journal's first piece and was cut short while erasing the rest:
    // the transaction is complete and what remains is of no use.
    return EraseAllFiles(id);
  }
  fsdbFileSize[id] = highest == 0 ? 0 : uint64_t(highest - 1) * FSDB_PAGE_SIZE + lastSize;
  return FSDB_QNV5_SUCCESS;
}

}  // namespace

int fsdbQnv5Initialize() {
  pending.id = -1;
  for (const char* folder : {DB_PATH, JOURNAL_PATH, CKPT_PATH, INFO_PATH}) {
    t_DIR* d = qnv5_opendir(WidePath(folder, -1));
    if (d == nullptr) {
      if (qnv5_mkdir(WidePath(folder, -1), 0x30) != 0) return FSDB_QNV5_FAILURE;
    } else {
      qnv5_closedir(d);
    }
  }
  for (uint64_t& size : fsdbFileSize) size = 0;
  if (EraseAllFiles(CKPT_ID) != FSDB_QNV5_SUCCESS) return FSDB_QNV5_FAILURE;
  if (ScanFolder(JOURNAL_ID) != FSDB_QNV5_SUCCESS) return FSDB_QNV5_FAILURE;
  return ScanFolder(DB_ID);
}

int fsdbQnv5FileType(const char* name, char* dir) {
  int id = CKPT_ID;
  if (name != nullptr && std::strcmp(name, "fsdb.db") == 0) id = DB_ID;
  if (name != nullptr && std::strcmp(name, "fsdb.db-journal") == 0) id = JOURNAL_ID;
  if (dir != nullptr) std::strcpy(dir, kFolder[id]);
  return id;
}

int fsdbQnv5Exist(const char* name) {
  const int id = fsdbQnv5FileType(name, nullptr);
  if (id == CKPT_ID || fsdbFileSize[id] == 0) return 1;
  if (pending.id == id && pending.number == 1) return 0;
  t_int32 err = 0;
  const t_int32 fd = SafeOpen(kFolder[id], 1, O_RDONLY, &err);
  if (fd < 0) return 1;
  SafeClose(fd);
  return 0;
}

int fsdbQnv5Read(int id, void* buffer, uint32_t amount, uint64_t offset) {
  if (id < 0 || id >= QNV5_MAX_FILE) return FSDB_QNV5_FAILURE;
  if (pending.id == id && FlushPending() != FSDB_QNV5_SUCCESS) return FSDB_QNV5_FAILURE;
  auto* out = static_cast<uint8_t*>(buffer);
  bool shortRead = false;
  while (amount > 0) {
    const uint32_t number = static_cast<uint32_t>(offset / FSDB_PAGE_SIZE) + 1;
    const uint32_t inPiece = static_cast<uint32_t>(offset % FSDB_PAGE_SIZE);
    const uint32_t length = amount < FSDB_PAGE_SIZE - inPiece ? amount : FSDB_PAGE_SIZE - inPiece;
    uint32_t got = 0;
    if (offset < fsdbFileSize[id]) {
      if (ReadPiece(kFolder[id], static_cast<int>(number), inPiece, out, length, &got) != FSDB_QNV5_SUCCESS) {
        return FSDB_QNV5_FAILURE;
      }
    }
    if (got < length) {
      std::memset(out + got, 0, length - got);
      shortRead = true;
    }
    out += length;
    offset += length;
    amount -= length;
  }
  return shortRead ? FSDB_QNV5_SHORT : FSDB_QNV5_SUCCESS;
}

int fsdbQnv5Write(int id, const void* buffer, uint32_t amount, uint64_t offset) {
  if (id < 0 || id >= QNV5_MAX_FILE) return FSDB_QNV5_FAILURE;
  if (offset + amount > uint64_t{FSDB_MAX_PAGES} * FSDB_PAGE_SIZE) return FSDB_QNV5_FULL;
  const auto* in = static_cast<const uint8_t*>(buffer);
  // The journal (and any other file) goes to the drive before a page it protects changes.
  if (id == DB_ID && pending.id >= 0) {
    const int rc = FlushPending();
    if (rc != FSDB_QNV5_SUCCESS) return rc;
  }
  while (amount > 0) {
    const uint32_t number = static_cast<uint32_t>(offset / FSDB_PAGE_SIZE) + 1;
    const uint32_t inPiece = static_cast<uint32_t>(offset % FSDB_PAGE_SIZE);
    const uint32_t length = amount < FSDB_PAGE_SIZE - inPiece ? amount : FSDB_PAGE_SIZE - inPiece;
    if (id == DB_ID && length == FSDB_PAGE_SIZE) {
      const int rc = WritePiece(kFolder[id], static_cast<int>(number), in, length);
      if (rc != FSDB_QNV5_SUCCESS) return rc;
    } else {
      int rc = LoadPending(id, number);
      if (rc != FSDB_QNV5_SUCCESS) return rc;
      std::memcpy(pending.data + inPiece, in, length);
      if (inPiece + length > pending.length) pending.length = inPiece + length;
      // A partial page of the database is not kept back: pages are written when asked.
      if (id == DB_ID && (rc = FlushPending()) != FSDB_QNV5_SUCCESS) return rc;
    }
    in += length;
    offset += length;
    amount -= length;
    if (offset > fsdbFileSize[id]) fsdbFileSize[id] = offset;
  }
  return FSDB_QNV5_SUCCESS;
}

int fsdbQnv5Truncate(int id, uint64_t size) {
  if (id < 0 || id >= QNV5_MAX_FILE) return FSDB_QNV5_FAILURE;
  if (size == fsdbFileSize[id]) return FSDB_QNV5_SUCCESS;
  if (size > fsdbFileSize[id]) return FSDB_QNV5_FAILURE;
  if (pending.id == id && FlushPending() != FSDB_QNV5_SUCCESS) return FSDB_QNV5_FAILURE;
  const uint32_t keep = PieceCount(size);
  int rc = ErasePieces(id, keep + 1, PieceCount(fsdbFileSize[id]));
  const uint32_t tail = static_cast<uint32_t>(size % FSDB_PAGE_SIZE);
  if (rc == FSDB_QNV5_SUCCESS && tail != 0 &&
      qnv5_truncate(WidePath(kFolder[id], static_cast<int>(keep)), tail) != 0) {
    rc = FSDB_QNV5_FAILURE;
  }
  fsdbFileSize[id] = size;
  return rc;
}

int fsdbQnv5Sync(int id) { return pending.id == id ? FlushPending() : FSDB_QNV5_SUCCESS; }

uint64_t fsdbQnv5Size(int id) { return id >= 0 && id < QNV5_MAX_FILE ? fsdbFileSize[id] : 0; }

int fsdbQnv5Delete(const char* name) {
  const int id = fsdbQnv5FileType(name, nullptr);
  DropPending(id);
  if (id == CKPT_ID) return EraseAllFiles(id);
  // Ascending: once piece 1 is gone the file no longer exists for the engine, and a start-up
  // that finds the rest erases it.
  const int rc = ErasePieces(id, 1, PieceCount(fsdbFileSize[id]));
  if (rc == FSDB_QNV5_SUCCESS) fsdbFileSize[id] = 0;
  return rc;
}

int fsdbQnv5EraseDBPage(uint16_t pageNo) { return SafeErase(DB_PATH, pageNo); }

int fsdbQnv5Clean() {
  int rc = SafeErase(JOURNAL_PATH, 1);
  for (int id : {JOURNAL_ID, DB_ID, CKPT_ID}) {
    if (EraseAllFiles(id) != FSDB_QNV5_SUCCESS) rc = FSDB_QNV5_FAILURE;
  }
  return rc;
}

int fsdbQnv5CleanJournals() { return EraseAllFiles(CKPT_ID); }

int fsdbQnv5GetErrorLog(char* buffer) {
  std::memset(buffer, 0, FSDB_ERROR_PAGE_SIZE);
  uint32_t got = 0;
  const int rc = ReadPiece(INFO_PATH, QNV5_FILEID_FSDB_ERROR, 0, buffer, FSDB_ERROR_PAGE_SIZE, &got);
  buffer[FSDB_ERROR_PAGE_SIZE - 1] = 0;
  return rc;
}

int fsdbQnv5SetErrorLog(const char* message) {
  char log[FSDB_ERROR_PAGE_SIZE];
  if (fsdbQnv5GetErrorLog(log) != FSDB_QNV5_SUCCESS) log[0] = 0;
  // A message of the log's size or more is cut so that it and its terminator fit.
  size_t length = std::strlen(message);
  if (length > FSDB_ERROR_PAGE_SIZE - 1) length = FSDB_ERROR_PAGE_SIZE - 1;
  const size_t old = std::strlen(log);
  if (old > 0 && old + 1 + length + 1 <= FSDB_ERROR_PAGE_SIZE) {
    log[old] = '\n';
    std::memcpy(log + old + 1, message, length);
    log[old + 1 + length] = 0;
  } else {
    // The log starts again with this message.
    std::memset(log, 0, sizeof log);
    std::memcpy(log, message, length);
  }
  const size_t used = std::strlen(log);
  std::memset(log + used, 0, sizeof log - used);
  return WritePiece(INFO_PATH, QNV5_FILEID_FSDB_ERROR, log, FSDB_ERROR_PAGE_SIZE) == FSDB_QNV5_SUCCESS
             ? FSDB_QNV5_SUCCESS
             : FSDB_QNV5_FAILURE;
}
