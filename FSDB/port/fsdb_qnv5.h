// The page store: the database, its rollback journal and any other engine file kept on the
// system drive /c/ as folders of small files, one per 8192-byte piece of the logical file
// ("%s/%05d", piece 1 holding bytes 0 to 8191), so that a page write is one create-write-close
// and a power loss leaves whole files behind. A logical file's size is the end of its highest
// piece present. The short error log is a file of its own.
//
// Only the database task calls the store (through the engine's OS layer, fsdb_os.h).

#pragma once

#include <cstdint>

enum : int { DB_ID = 0, JOURNAL_ID = 1, CKPT_ID = 2, QNV5_MAX_FILE = 3 };

#define DB_PATH "/c/M_FSDB"
#define JOURNAL_PATH "/c/J_FSDB"
#define CKPT_PATH "/c/C_FSDB"
#define INFO_PATH "/c/INFO_FSDB"

inline constexpr uint32_t FSDB_PAGE_SIZE = 8192;
inline constexpr uint32_t FSDB_MAX_PAGES = 65535;  // five-digit, 16-bit file numbers
inline constexpr uint32_t FSDB_ERROR_PAGE_SIZE = 1000;
inline constexpr int QNV5_FILEID_FSDB_ERROR = 2;
inline constexpr int FSDB_QNV5_RETRY_COUNT = 3;

enum : int {
  FSDB_QNV5_SUCCESS = 0,
  FSDB_QNV5_FAILURE = 1,
  FSDB_QNV5_SHORT = 2,  // a read past the data: the rest of the buffer is zeros
  FSDB_QNV5_FULL = 3,   // a write beyond the last page, or the drive is full
};

// Start-up scan: makes the folders, drops empty pieces left by interrupted writes, discards a
// journal whose first piece is gone (its transaction had committed), and learns the sizes.
int fsdbQnv5Initialize();
int fsdbQnv5FileType(const char* name, char* dir);
// 0 when the logical file exists (its first piece is present), 1 when it does not.
int fsdbQnv5Exist(const char* name);
int fsdbQnv5Read(int id, void* buffer, uint32_t amount, uint64_t offset);
int fsdbQnv5Write(int id, const void* buffer, uint32_t amount, uint64_t offset);
int fsdbQnv5Truncate(int id, uint64_t size);
// Writes what the store still holds in memory for the file.
int fsdbQnv5Sync(int id);
uint64_t fsdbQnv5Size(int id);
// Erases the pieces in ascending order: for the journal, erasing piece 1 is the commit point.
int fsdbQnv5Delete(const char* name);
int fsdbQnv5EraseDBPage(uint16_t pageNo);
int fsdbQnv5Clean();
int fsdbQnv5CleanJournals();
int fsdbQnv5GetErrorLog(char* buffer);  // at least 1000 bytes
int fsdbQnv5SetErrorLog(const char* message);
