// The command indices of the SD and MMC bus, named once for the host controller and the card
// models. They are plain numbers on the wire, so an unscoped enum in its own namespace: a
// model switches on the index it was sent. Application commands (those after kAppCmd) reuse
// the numbers with other meanings and carry a kApp prefix.

#pragma once

#include <cstdint>

namespace dm340::sd_cmd {

enum : uint8_t {
  kGoIdle = 0,
  kSendOpCond = 1,       // MMC only
  kAllSendCid = 2,
  kRelativeAddress = 3,  // MMC: the host assigns it; SD: the card publishes one
  kSetDsr = 4,
  kSwitch = 6,           // MMC: write EXT_CSD; SD: switch function
  kSelect = 7,
  kSendCsd = 9,
  kSendCid = 10,
  kStop = 12,
  kSendStatus = 13,
  kGoInactive = 15,
  kSetBlockLen = 16,
  kReadSingle = 17,
  kReadMulti = 18,
  kWriteSingle = 24,
  kWriteMulti = 25,
  kProgramCsd = 27,
  kSendWriteProtect = 30,
  kLockUnlock = 42,
  kAppCmd = 55,
  kGenCmd = 56,
};

enum : uint8_t {
  kAppSetBusWidth = 6,
  kAppSdStatus = 13,
  kAppSendNumWrBlocks = 22,
  kAppSendOpCond = 41,
  kAppSetClrCardDetect = 42,
  kAppSendScr = 51,
};

}  // namespace dm340::sd_cmd
