// Requests to the modem side; see app_requests.h. Every builder returns the message's length,
// 0 when the path does not fit in one message.

#include "Apps/AppMgr/inc/app_requests.h"

#include <cstring>

#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"
#include "SysUtil/byte_stream.h"

UINT8 gselect = 0;

namespace {
constexpr UINT32 kHeader = 5;

UINT32 PathBytes(const UNICHAR* path) {
  UINT32 n = 0;
  while (path[n] != 0 && n <= kRequestBytes) ++n;
  return 2 * n + 2;
}

UINT32 Header(UINT8* out, UINT32 main, UINT8 sub) {
  std::memset(out, 0, kRequestBytes);
  bytes::PutLe32(out, main);
  out[4] = sub;
  return kHeader;
}

void PutPath(UINT8* out, const UNICHAR* path, UINT32 bytes) {
  for (UINT32 i = 0; i + 2 <= bytes; i += 2) bytes::PutLe16(out + i, path[i / 2]);
}

bool Refused(const char* what) {
  DBG_LINE(KERROR, "[AppInterface] %s: path too long, not sent", what);
  return false;
}

bool Send(const UINT8* message, UINT32 size, const char* what) {
  if (size == 0) return Refused(what);
  return SendMessage(message, size) >= 0;
}
}  // namespace

UINT32 BuildFileRequest(UINT8* out, UINT8 sub, UINT8 type, const UNICHAR* path) {
  const UINT32 l = PathBytes(path);
  if (kHeader + 1 + l > kRequestBytes) return 0;
  UINT32 n = Header(out, IPC_SEND_CMD_FILE, sub);
  out[n++] = type;
  PutPath(out + n, path, l);
  return n + l;
}

UINT32 BuildFileFlagRequest(UINT8* out, UINT8 sub, UINT8 type, bool on, const UNICHAR* path) {
  const UINT32 l = PathBytes(path);
  if (kHeader + 2 + l > kRequestBytes) return 0;
  const UINT32 n = BuildFileRequest(out, sub, type, path);
  out[n] = on ? 1 : 0;
  return n + 1;
}

UINT32 BuildSendViaRequest(UINT8* out, UINT8 way, UINT32 size, UINT8 type, const UNICHAR* path) {
  const UINT32 l = PathBytes(path);
  if (kHeader + 6 + l > kRequestBytes) return 0;
  UINT32 n = Header(out, IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_REQUEST_SEND_VIA);
  out[n++] = way;
  bytes::PutLe32(out + n, size);
  n += 4;
  out[n++] = type;
  PutPath(out + n, path, l);
  return n + l;
}

UINT32 BuildRenameConfirmRequest(UINT8* out, const UNICHAR* oldPath, const UNICHAR* newPath) {
  const UINT32 l1 = PathBytes(oldPath);
  const UINT32 l2 = PathBytes(newPath);
  if (kHeader + 4 + l1 + l2 > kRequestBytes) return 0;
  UINT32 n = Header(out, IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_INPUTSTRING_RENAME_CONFIRM);
  bytes::PutLe16(out + n, l1);
  n += 2;
  PutPath(out + n, oldPath, l1);
  n += l1;
  bytes::PutLe16(out + n, l2);
  n += 2;
  PutPath(out + n, newPath, l2);
  return n + l2;
}

bool RequestDeleteCPFile(UINT8 type, const UNICHAR* path) {
  UINT8 m[kRequestBytes];
  return Send(m, BuildFileRequest(m, IPC_SEND_SUB_CMD_DELETE_CP_FILE, type, path), "delete");
}
bool RequestSaveCPFile(UINT8 type, const UNICHAR* path) {
  UINT8 m[kRequestBytes];
  return Send(m, BuildFileRequest(m, IPC_SEND_SUB_CMD_SAVE_CP_FILE, type, path), "save");
}
bool RequestDetailCPFile(UINT8 type, const UNICHAR* path) {
  UINT8 m[kRequestBytes];
  return Send(m, BuildFileRequest(m, IPC_SEND_SUB_CMD_DETAIL_CP_FILE, type, path), "detail");
}
bool RequestSendViaCPFile(UINT8 way, UINT32 size, UINT8 type, const UNICHAR* path) {
  UINT8 m[kRequestBytes];
  return Send(m, BuildSendViaRequest(m, way, size, type, path), "send via");
}
bool RequestChangeBTVisibility(UINT8 type, bool on, const UNICHAR* path) {
  UINT8 m[kRequestBytes];
  return Send(m, BuildFileFlagRequest(m, IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE, type, on, path),
              "visibility");
}
bool RequestChangeProtectionCPFile(UINT8 type, bool on, const UNICHAR* path) {
  UINT8 m[kRequestBytes];
  return Send(m,
              BuildFileFlagRequest(m, IPC_SEND_SUB_CMD_CHAGNE_PROTECTION_CP_FILE, type, on, path),
              "protection");
}
bool RequestBrowsingCPFile(UINT8 type, bool flag, const UNICHAR* path) {
  gselect = flag ? 1 : 0;
  UINT8 m[kRequestBytes];
  return Send(m, BuildFileFlagRequest(m, IPC_SEND_SUB_CMD_BROWSING_CP_FILE, type, flag, path),
              "browsing");
}
bool RequestInputStringRenameConfirm(const UNICHAR* oldPath, const UNICHAR* newPath) {
  UINT8 m[kRequestBytes];
  return Send(m, BuildRenameConfirmRequest(m, oldPath, newPath), "rename");
}
bool RequestAppStatus(UINT8 status) {
  const UINT8 m[6] = {static_cast<UINT8>(IPC_SEND_CMD_UI_EVENT),
                      static_cast<UINT8>(IPC_SEND_CMD_UI_EVENT >> 8), 0, 0,
                      IPC_SEND_SUB_CMD_UI_STATUS, status};
  return SendMessage(m, sizeof m) >= 0;
}
