// A test-only router for messages from the modem side, until the modem link exists: it hands
// each message to the service that handles it, as the link's agent does for the categories the
// settings mirror, the wall clock and the sleep handshake depend on.
//
//   modem_test::Deliver(modem_test::Language(4));            // from a task
//   modem_test::Deliver(modem_test::Time(2007, 3, 4, 5, 6, 7));
//   modem_test::Deliver(modem_test::SleepResponse());   // from a task or an interrupt routine

#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ipc_categories.h"
#include "base/Settings/setting_manager.h"
#include "base/Settings/sys_time.h"
#include "base/platform.h"
#include "base/types.h"
#include "drivers/power/sleep_manager.h"

namespace modem_test {

inline constexpr UNSIGNED EV_SLEEP_RESPONSE = 0x2;

struct Message {
  UINT32 main;
  UINT8 sub;
  std::vector<UINT8> payload;
};

inline Message Language(UINT8 cp_language) {
  return {IPC_CMD_SETTING, IPC_SUB_CMD_LANGUAGE, {cp_language}};
}

// Six 16-bit little-endian fields: year, month 1..12, day, hour, minute, second.
inline Message Time(UINT16 year, UINT16 month, UINT16 day, UINT16 hour, UINT16 minute,
                    UINT16 second) {
  Message m{IPC_CMD_INFO, IPC_SUB_CMD_TIME, {}};
  for (UINT16 v : {year, month, day, hour, minute, second}) {
    m.payload.push_back(static_cast<UINT8>(v & 0xFF));
    m.payload.push_back(static_cast<UINT8>(v >> 8));
  }
  return m;
}

inline Message SleepResponse() { return {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_RESPONSE, {}}; }

// A file transfer starts (1) or ends (0).
inline Message SleepControl(UINT8 on) { return {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_CONTROL, {on}}; }

// What the agent goes on to tell the applications, when it does.
inline std::vector<std::string>& AgentNotices() {
  static std::vector<std::string> notices;
  return notices;
}

// Hands one message on as the agent would. Runs in the calling task.
inline void Deliver(const Message& m) {
  if (m.main == IPC_CMD_SETTING && m.sub == IPC_SUB_CMD_LANGUAGE && !m.payload.empty()) {
    const DM_LANGUAGE language = TheSetting.AdjustLanguage(m.payload[0]);
    TheSetting.SetData(DATA_LANGUAGE, language);
    TheSetting.SetCodepage(language);
    // A changed code page means the media library must be rebuilt under the new names.
    AgentNotices().push_back(TheSetting.ChangedCodepage() ? "language changed" : "database init");
    return;
  }
  if (m.main == IPC_CMD_INFO && m.sub == IPC_SUB_CMD_TIME && m.payload.size() >= 12) {
    auto field = [&](int i) { return m.payload[2 * i] | (m.payload[2 * i + 1] << 8); };
    struct tm t {};
    t.tm_year = field(0) - 1900;
    t.tm_mon = field(1) - 1;
    t.tm_mday = field(2);
    t.tm_hour = field(3);
    t.tm_min = field(4);
    t.tm_sec = field(5);
    TheSystemTime.setTime(&t);
    return;
  }
  if (m.main == IPC_CMD_POWER && m.sub == IPC_SUB_CMD_SLEEP_RESPONSE) {
    NU_Set_Events(&GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_RESPONSE, NU_OR);
    return;
  }
  if (m.main == IPC_CMD_POWER && m.sub == IPC_SUB_CMD_SLEEP_CONTROL && !m.payload.empty()) {
    SleepsetExceptionState(const_cast<char*>("FILE_TRANS"), m.payload[0]);
    return;
  }
  ADD_FAILURE() << "the test router has no handler for (" << m.main << ", " << int(m.sub) << ")";
}

}  // namespace modem_test
