// The database's commands for the serial test shell's database node: a liveness test, the
// board and database versions, and SQL text sent in numbered frames, run and answered with
// lines beginning "FSDB:" on the debug port, with its rows, run time, memory and size figures.
//
// This is an unauthenticated SQL console on the serial port, a factory tool: it is built only
// when the factory commands are (CMake option PHONE_FACTORY_COMMANDS).

#pragma once

#include <cstdint>

typedef enum {
  AT_ECMDERROR = 0,
  AT_UNSUPPORTED = 1,
  COULDNTDOIT = 2,
  UNPARSEABLE = 3,
  JUSTDIALLED = 4,
  JUSTREPLIED = 5,
  STILLINPROGRESS = 6,
  DIDIT = 7,
  WANTTEXT = 8,
  GPRS_OK = 9,
} ATCMD_RESULT;

// Bytes of statement text each announced frame may bring; a statement longer than its frames'
// share is refused.
inline constexpr uint32_t FSDB_AT_FRAME_BYTES = 70;
// A result line's room, its line end included; longer cells are cut to fit.
inline constexpr uint32_t FSDB_AT_LINE_BYTES = 512;

ATCMD_RESULT ATsOK();
ATCMD_RESULT ATsDeviceVersion();
ATCMD_RESULT ATsFsdbVersion();
// One frame: "n" "count" "part of the statement", each field in double quotes, one character
// between fields. The last frame runs the statement.
ATCMD_RESULT ATsFsdbExecute(const char* text);
// The text after an opening double quote up to the next one (which becomes a NUL).
ATCMD_RESULT ParseStrForString(char* text, uint32_t* length, char** result);
ATCMD_RESULT fsdbExecute(const char* sql);
void FSDB_uprint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Drops a collection under way (a test starts from a clean state).
void fsdbAtReset();
