// The application interface's requests to the modem side about the files it owns, and the
// application status report. Each request is one message of at most 1032 bytes: main category
// (4 bytes, little-endian), sub byte, then the fields; paths travel as UTF-16LE units with
// their terminating 0 unit. A path that does not fit is refused (false), never cut.

#pragma once

#include "base/types.h"

inline constexpr UINT32 kRequestBytes = 1032;

// delete, save or detail: type byte, path.
UINT32 BuildFileRequest(UINT8* out, UINT8 sub, UINT8 type, const UNICHAR* path);
// Bluetooth visibility, protection, browsing: type byte, path, then the on/off byte.
UINT32 BuildFileFlagRequest(UINT8* out, UINT8 sub, UINT8 type, bool on, const UNICHAR* path);
// send via: way byte, 32-bit size, type byte, path.
UINT32 BuildSendViaRequest(UINT8* out, UINT8 way, UINT32 size, UINT8 type, const UNICHAR* path);
// rename confirmation: 16-bit length and the old path, 16-bit length and the new path.
UINT32 BuildRenameConfirmRequest(UINT8* out, const UNICHAR* oldPath, const UNICHAR* newPath);

bool RequestDeleteCPFile(UINT8 type, const UNICHAR* path);
bool RequestSaveCPFile(UINT8 type, const UNICHAR* path);
bool RequestDetailCPFile(UINT8 type, const UNICHAR* path);
bool RequestSendViaCPFile(UINT8 way, UINT32 size, UINT8 type, const UNICHAR* path);
bool RequestChangeBTVisibility(UINT8 type, bool on, const UNICHAR* path);
bool RequestChangeProtectionCPFile(UINT8 type, bool on, const UNICHAR* path);
bool RequestBrowsingCPFile(UINT8 type, bool flag, const UNICHAR* path);
bool RequestInputStringRenameConfirm(const UNICHAR* oldPath, const UNICHAR* newPath);
bool RequestAppStatus(UINT8 status);
extern UINT8 gselect;  // the last browsing flag
