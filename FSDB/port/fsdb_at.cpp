// The database's AT commands. Frames are collected into one buffer of count x 70 + 1 bytes from
// the engine's heap; a part that would not fit there ends the collection like any other bad
// frame. Result lines are built within 512 bytes.

#include "FSDB/port/fsdb_at.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DBGUTL/dbg_port.h"
#include "FSDB/core/fsdb_core.h"
#include "FSDB/core/fsdb_mempool.h"
#include "FSDB/port/fsdb.h"
#include "FSDB/port/fsdb_qnv5.h"
#include "base/serial_port.h"

namespace {

constexpr const char* kBoardRevision = "KAVEL REV-0.4";

uint16_t gStartFlag = 0;
uint16_t gIndexSql = 0;
uint16_t gNbTotalFrame = 0;
char* gConstruct = nullptr;
uint32_t gConstructRoom = 0;  // bytes of text the buffer holds, its NUL not counted

void EndCollecting() {
  sqlite3_free(gConstruct);
  gConstruct = nullptr;
  gConstructRoom = 0;
  gStartFlag = 0;
  gIndexSql = 0;
  gNbTotalFrame = 0;
}

// The three fields of a frame, each cut out of `text` in place.
struct Frame {
  char* number = nullptr;
  char* count = nullptr;
  char* part = nullptr;
  uint32_t part_length = 0;
};

bool ParseFrame(char* text, Frame* f) {
  char* fields[3];
  uint32_t lengths[3];
  char* at = text;
  const char* end = text + std::strlen(text);
  for (int i = 0; i < 3; ++i) {
    if (at >= end) return false;
    if (ParseStrForString(at, &lengths[i], &fields[i]) != DIDIT) return false;
    // The next field's quote is one separator after this field's closing quote.
    at = fields[i] + lengths[i] + 2;
  }
  f->number = fields[0];
  f->count = fields[1];
  f->part = fields[2];
  f->part_length = lengths[2];
  return true;
}

// A frame number: decimal digits only, at least one.
bool Number(const char* text, uint32_t* value) {
  if (*text == '\0') return false;
  uint32_t v = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || v > 65535) return false;
    v = v * 10 + static_cast<uint32_t>(*p - '0');
  }
  *value = v;
  return v <= 65535;
}

bool Append(const char* part, uint32_t length) {
  const uint32_t used = static_cast<uint32_t>(std::strlen(gConstruct));
  if (length > gConstructRoom - used) return false;
  std::memcpy(gConstruct + used, part, length);
  gConstruct[used + length] = '\0';
  return true;
}

// A line of quoted fields within FSDB_AT_LINE_BYTES (the "FSDB:" frame and the line end not
// counted): a field that does not fit is cut, keeping its closing quote, and later fields are
// left out.
class Line {
 public:
  void Field(const char* text) {
    if (full_) return;
    const size_t room = FSDB_AT_LINE_BYTES - 1;  // the buffer's terminating NUL
    std::string field = text_.empty() ? "\"" : ",\"";
    const size_t fixed = text_.size() + field.size() + 1;
    if (fixed > room) {
      full_ = true;
      return;
    }
    const size_t length = std::strlen(text);
    if (fixed + length > room) {
      field.append(text, room - fixed);
      full_ = true;
    } else {
      field.append(text, length);
    }
    text_ += field + "\"";
  }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
  bool full_ = false;
};

}  // namespace

void FSDB_uprint(const char* format, ...) {
  char buffer[1024] = {};
  if (std::strlen(format) >= sizeof buffer) {
    std::snprintf(buffer, sizeof buffer, "Err Too long category name");
  } else {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
  }
  SDC_Put_String(buffer, &NuSerialPort);
}

void fsdbAtReset() { EndCollecting(); }

ATCMD_RESULT ATsOK() {
  FSDB_uprint("FSDB:OK\r\n");
  return DIDIT;
}

ATCMD_RESULT ATsDeviceVersion() {
  FSDB_uprint("FSDB:%s\r\n", kBoardRevision);
  FSDB_uprint("FSDB:OK\r\n");
  return DIDIT;
}

ATCMD_RESULT ATsFsdbVersion() {
  const FSDB_CHAR* api = nullptr;
  FSDB_Version(&api);
  char text[64];
  std::snprintf(text, sizeof text, "+DBVR:\"%s\",\"%s\"", FSDB_AT_VERSION, api);
  FSDB_uprint("FSDB:%s\r\n", text);
  FSDB_uprint("FSDB:OK\r\n");
  return DIDIT;
}

ATCMD_RESULT ParseStrForString(char* text, uint32_t* length, char** result) {
  *result = nullptr;
  *length = 0;
  if (text == nullptr || text[0] != '"') return UNPARSEABLE;
  char* close = std::strchr(text + 1, '"');
  if (close == nullptr) return UNPARSEABLE;
  *close = '\0';
  *length = static_cast<uint32_t>(close - (text + 1));
  *result = text + 1;
  return DIDIT;
}

ATCMD_RESULT ATsFsdbExecute(const char* parameters) {
  std::string copy = parameters == nullptr ? "" : parameters;
  Frame f;
  uint32_t number = 0;
  uint32_t count = 0;
  const bool parsed = ParseFrame(copy.data(), &f) && Number(f.number, &number) && Number(f.count, &count);
  if (!gStartFlag) {
    if (parsed && number != 1) return COULDNTDOIT;
    if (!parsed || count == 0) return UNPARSEABLE;
    gConstructRoom = count * FSDB_AT_FRAME_BYTES;
    gConstruct = static_cast<char*>(sqlite3_malloc64(gConstructRoom + 1));
    if (gConstruct == nullptr) {
      gConstructRoom = 0;
      return UNPARSEABLE;
    }
    std::memset(gConstruct, 0, gConstructRoom + 1);
    gNbTotalFrame = static_cast<uint16_t>(count);
    gStartFlag = 1;
    if (!Append(f.part, f.part_length)) {
      EndCollecting();
      return UNPARSEABLE;
    }
    gIndexSql = 1;
  } else {
    if (!parsed || number == 1 || number > gNbTotalFrame || number != gIndexSql + 1u ||
        count != gNbTotalFrame || !Append(f.part, f.part_length)) {
      EndCollecting();
      return UNPARSEABLE;
    }
    gIndexSql = static_cast<uint16_t>(number);
  }
  if (gIndexSql == gNbTotalFrame) {
    const std::string sql = gConstruct;
    EndCollecting();
    return fsdbExecute(sql.c_str());
  }
  FSDB_uprint("FSDB:OK\r\n");
  return DIDIT;
}

ATCMD_RESULT fsdbExecute(const char* sql) {
  const uint32_t heap_before = fsdbGetMemoryUsageMem();
  const uint64_t size_before = fsdbQnv5Size(DB_ID);
  uint32_t timer = 0;
  fsdbStartRunTime(&timer);
  FSDB_Fsdb db = nullptr;
  FSDB_Statement* statement = nullptr;
  FSDB_ResultSet* result = nullptr;
  uint16_t rc = FSDB_Connect(&db);
  if (rc == 0) rc = FSDB_CreateStatement(db, &statement, sql);
  if (rc == 0) rc = FSDB_ExecuteQueryAll(statement, &result);
  if (rc != 0) {
    const char* message = result != nullptr && result->zErrMsg != nullptr ? result->zErrMsg
                                                                          : fsdb_error_string(rc);
    char text[FSDB_AT_LINE_BYTES];
    std::snprintf(text, sizeof text, "+FSDB ERROR:%d,\"%s\"", rc, message);
    FSDB_uprint("FSDB:%s\r\n", text);
    // The closing line is the verdict a tool reads: after an error it must not say OK.
    FSDB_uprint("FSDB:ERROR\r\n");
    FSDB_CloseResultSet(&result);
    FSDB_CloseStatement(&statement);
    FSDB_Disconnect(&db);
    return DIDIT;
  }
  FSDB_uprint("FSDB:Result\r\n");
  uint32_t seconds = 0;
  uint32_t milliseconds = 0;
  fsdbPickupRunTime(timer, &seconds, &milliseconds);
  char text[FSDB_AT_LINE_BYTES];
  std::snprintf(text, sizeof text, "+FSDB:\"%d\",\"%u.%03u\"", static_cast<int>(result->nbRows),
                seconds, milliseconds);
  FSDB_uprint("FSDB:%s\r\n", text);
  if (result->nbRows > 0) {
    Line header;
    header.Field("ROW_CONT");
    for (int i = 0; i < result->nbColumns; ++i) {
      char* name = nullptr;
      FSDB_GetFieldName(result, static_cast<FSDB_UINT16>(i), &name);
      header.Field(name == nullptr ? "(null)" : name);
    }
    FSDB_uprint("FSDB:%s\r\n", header.c_str());
    for (int row = 1; FSDB_Next(result) == FSDB_ROW; ++row) {
      Line line;
      line.Field(std::to_string(row).c_str());
      for (int i = 0; i < result->nbColumns; ++i) {
        char* cell = nullptr;
        FSDB_GetStr(result, static_cast<FSDB_UINT16>(i), &cell);
        line.Field(cell == nullptr ? "(null)" : cell);
      }
      FSDB_uprint("FSDB:%s\r\n", line.c_str());
    }
  }
  FSDB_CloseResultSet(&result);
  FSDB_CloseStatement(&statement);
  FSDB_Disconnect(&db);
  std::snprintf(text, sizeof text, "\"%u\",\"%u\",\"%u\",\"%llu\",\"%llu\"", heap_before,
                fsdbGetMemoryUsageMem(), fsdbGetMaxAllocatedMem(),
                static_cast<unsigned long long>(size_before),
                static_cast<unsigned long long>(fsdbQnv5Size(DB_ID)));
  FSDB_uprint("FSDB:%s\r\n", text);
  FSDB_uprint("FSDB:OK\r\n");
  return DIDIT;
}
