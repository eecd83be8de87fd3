#include "FSDB/MediaDB/DBAccess.h"

#include <cstdarg>

#include "base/DBGUTL/debug.h"

DbCall::DbCall(UINT32 mask, const char* name, FSDB_Fsdb db) : mask_(mask), name_(name), db_(db) {
  if (db_ == nullptr) {
    own_ = true;
    FSDB_Connect(&db_);
  }
}

DbCall::~DbCall() {
  Close();
  if (own_) FSDB_Disconnect(&db_);
}

void DbCall::Close() {
  if (rs_ != nullptr) FSDB_CloseResultSet(&rs_);
  if (stmt_ != nullptr) FSDB_CloseStatement(&stmt_);
  if (sql_ != nullptr) {
    FSDB_MemoryPtr p = sql_;
    FSDB_FreeMemoryPtr(&p);
    sql_ = nullptr;
  }
}

UINT16 DbCall::Run(bool query, const char* fmt, va_list ap) {
  Close();
  UINT16 rc = FSDB_vvmprintf(&sql_, fmt, ap);
  if (rc == 0) rc = FSDB_CreateStatement(db_, &stmt_, sql_);
  if (rc == 0) rc = query ? FSDB_ExecuteQueryAll(stmt_, &rs_) : FSDB_ExecuteUpdate(stmt_, &rs_);
  if (rc != 0 && DBG_ON(mask_)) {
    sprintln("[FSDB] %s\n", sql_ != nullptr ? sql_ : fmt);
    sprintln("[FSDB] %s rtn = %d(%s)\n", name_, rc,
             rs_ != nullptr && rs_->zErrMsg != nullptr ? rs_->zErrMsg : fsdb_error_string(rc));
  }
  return rc;
}

UINT16 DbCall::Update(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const UINT16 rc = Run(false, fmt, ap);
  va_end(ap);
  return rc;
}

UINT16 DbCall::Query(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const UINT16 rc = Run(true, fmt, ap);
  va_end(ap);
  return rc;
}

UINT16 DbCall::List(UINT32 mask, const char* name, FSDB_ResultSet** result, const char* fmt, ...) {
  DbCall c(mask, name);
  va_list ap;
  va_start(ap, fmt);
  const UINT16 rc = c.Run(true, fmt, ap);
  va_end(ap);
  *result = c.Take();
  return rc;
}

bool DbCall::Next() { return rs_ != nullptr && FSDB_Next(rs_) == FSDB_ROW; }

FSDB_ResultSet* DbCall::Take() {
  FSDB_ResultSet* r = rs_;
  rs_ = nullptr;
  return r;
}

UINT16 DbCall::Begin() { return FSDB_Begin(db_); }
UINT16 DbCall::Commit() { return FSDB_Commit(db_); }
UINT16 DbCall::Rollback() { return FSDB_Rollback(db_); }

UINT16 DbCall::End(UINT16 rc) {
  if (rc != 0) {
    Rollback();
    return rc;
  }
  rc = Commit();
  if (rc != 0) Rollback();
  return rc;
}

INT32 DbCall::Changed() {
  UINT16 rc = 0;
  const INT32 n = FSDB_GetNbUpdateRows(db_, &rc);
  return rc == 0 ? n : 0;
}

void DbCall::U8(int col, UINT8* v) const { FSDB_GetUInt8(rs_, static_cast<FSDB_UINT16>(col), v); }
void DbCall::I8(int col, INT8* v) const { FSDB_GetInt8(rs_, static_cast<FSDB_UINT16>(col), v); }
void DbCall::U16(int col, UINT16* v) const { FSDB_GetUInt16(rs_, static_cast<FSDB_UINT16>(col), v); }
void DbCall::U32(int col, UINT32* v) const {
  FSDB_UINT32 x = 0;
  FSDB_GetUInt32(rs_, static_cast<FSDB_UINT16>(col), &x);
  *v = x;
}
void DbCall::I32(int col, INT32* v) const {
  FSDB_INT32 x = 0;
  FSDB_GetInt32(rs_, static_cast<FSDB_UINT16>(col), &x);
  *v = x;
}

bool DbCall::Utf8(int col, std::string* out) const {
  char* cell = nullptr;
  if (FSDB_GetStr(rs_, static_cast<FSDB_UINT16>(col), &cell) != 0 || cell == nullptr) return false;
  *out = cell;
  return true;
}

bool DbCall::Str(int col, std::u16string* out) const {
  char* cell = nullptr;
  if (FSDB_GetStr(rs_, static_cast<FSDB_UINT16>(col), &cell) != 0 || cell == nullptr) return false;
  *out = Utf8ToWide(cell);
  return true;
}

void DbCall::Str(int col, UNICHAR* out, size_t cap) const {
  std::u16string text;
  if (out == nullptr || cap == 0 || !Str(col, &text)) return;
  CopyBounded(out, cap, text.c_str());
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char* sql = nullptr;
  FSDB_vvmprintf(&sql, fmt, ap);
  va_end(ap);
  std::string text = sql == nullptr ? "" : sql;
  FSDB_MemoryPtr p = sql;
  FSDB_FreeMemoryPtr(&p);
  return text;
}

void ReadTagDetail(const DbCall& c, TagDetail* d) {
  UNICHAR text[1024] = {};
  c.Str(0, text, 1024);
  d->FileName = text;
  text[0] = 0;
  c.Str(1, text, 1024);
  d->Location = text;
  c.Str(2, d->Title, 50);
  c.Str(3, d->Format, 16);
  c.U32(4, &d->FileSize);
  c.Str(5, d->Duration, 20);
  UINT8 visible = 0;
  c.U8(6, &visible);
  d->BTVisibility = visible;
  UINT32 created = 0;
  c.U32(7, &created);
  d->CreatedDate = created;
  c.I8(8, &d->Locked);
}

size_t WideLen(const UNICHAR* text) {
  size_t n = 0;
  while (text != nullptr && text[n] != 0) ++n;
  return n;
}

void CopyBounded(UNICHAR* out, size_t cap, const UNICHAR* text) {
  if (out == nullptr || cap == 0) return;
  size_t n = 0;
  for (; text != nullptr && text[n] != 0 && n + 1 < cap; ++n) out[n] = text[n];
  out[n] = 0;
}

std::string WideToUtf8(const UNICHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    const unsigned c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToWide(const char* text) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (s != nullptr && *s != 0) {
    const unsigned b0 = *s;
    if (b0 < 0x80) {
      out += static_cast<char16_t>(b0);
      ++s;
    } else if ((b0 & 0xE0) == 0xE0) {
      if (s[1] == 0 || s[2] == 0) break;
      out += static_cast<char16_t>((b0 << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu));
      s += 3;
    } else {
      if (s[1] == 0) break;
      out += static_cast<char16_t>(((b0 & 0x1Fu) << 6) | (s[1] & 0x3Fu));
      s += 2;
    }
  }
  return out;
}

std::string FolderUtf8(const UNICHAR* folder) {
  std::string f = WideToUtf8(folder);
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

std::string FolderMatch(const char* column, const UNICHAR* folder) {
  std::u16string f(folder == nullptr ? u"" : folder);
  if (f.empty() || f.back() != u'/') f += u'/';
  // substr() counts characters, as the wide folder does (one unit, one character).
  return Format("upper(substr(%s,1,%d))=upper('%W')", column, static_cast<int>(f.size()), f.c_str());
}

UINT16 SetByte(UINT32 mask, const char* name, const char* fmt, int value) {
  DbCall c(mask, name);
  return c.Update(fmt, value);
}

UINT16 GetByte(UINT32 mask, const char* name, const char* sql, UINT8* value) {
  DbCall c(mask, name);
  const UINT16 rc = c.Query("%s", sql);
  if (rc == 0 && c.Next()) c.U8(0, value);
  return rc;
}

UINT16 InTransaction(UINT32 mask, const char* name, UINT16 (*work)(FSDB_Fsdb db, UINT32 fileID), UINT32 fileID) {
  DbCall c(mask, name);
  const UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  return c.End(work(c.db(), fileID));
}

UINT16 SetFileColumn(UINT32 mask, const char* name, const char* table, const char* column, UINT32 fileID, int value) {
  DbCall c(mask, name);
  return c.Update("UPDATE %s SET %s=%d WHERE FileID=%d", table, column, value, fileID);
}

UINT16 GetFileColumn(UINT32 mask, const char* name, const char* table, const char* column, UINT32 fileID, char* value) {
  DbCall c(mask, name);
  const UINT16 rc = c.Query("SELECT %s FROM %s WHERE FileID=%d", column, table, fileID);
  if (rc == 0 && c.Next()) {
    INT8 v = 0;
    c.I8(0, &v);
    *value = static_cast<char>(v);
  }
  return rc;
}

UINT16 GetWord(UINT32 mask, const char* name, const char* sql, UINT16* value) {
  DbCall c(mask, name);
  const UINT16 rc = c.Query("%s", sql);
  if (rc == 0 && c.Next()) c.U16(0, value);
  return rc;
}

UINT16 SetText(UINT32 mask, const char* name, const char* fmt, const UNICHAR* text) {
  DbCall c(mask, name);
  return c.Update(fmt, text == nullptr ? u"" : text);
}

UINT16 GetText(UINT32 mask, const char* name, const char* sql, UNICHAR* out, size_t cap) {
  DbCall c(mask, name);
  const UINT16 rc = c.Query("%s", sql);
  if (rc == 0 && c.Next()) c.Str(0, out, cap);
  return rc;
}
