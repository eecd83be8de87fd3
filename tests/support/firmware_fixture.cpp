// The platform-base test fixture. The panic service is armed once for the whole program; each
// test starts with it armed again, an empty history and no reports.

#include "support/firmware_fixture.h"

#include <cstring>

#include "base/gc_engine.h"
#include "base/panic.h"

namespace testsupport {

namespace {
[[noreturn]] void ThrowHalt() { throw PanicHalted{}; }
void RecordReport(const char* file, int line, int code) {
  FirmwareTest::reports().push_back({file ? file : "", line, code});
}
}  // namespace

std::vector<Report>& FirmwareTest::reports() {
  static std::vector<Report> r;
  return r;
}

void FirmwareTest::SetUp() {
  if (!TheGCEngine.m_bCreated) TheGCEngine.Create();
  if (!ThePanic.m_pPanicMessage) ThePanic.Create();
  ThePanic.m_PanicMode = false;
  ThePanic.m_pPanicMessage->Reset();
  SetPanicHaltRoutine(&ThrowHalt);
  SetReportObserver(&RecordReport);
  reports().clear();
}

void FirmwareTest::TearDown() {
  SetReportObserver(nullptr);
  // A panic leaves the task unpreemptible with interrupts masked; the next test starts clean.
  NU_Change_Preemption(NU_PREEMPT);
  NU_Control_Interrupts(NU_ENABLE_INTERRUPTS);
  ThePanic.m_PanicMode = false;
}

std::vector<std::string> FirmwareTest::HistoryLines() const {
  const CMessageHistory& h = *ThePanic.m_pPanicMessage;
  std::string all;
  if (h.PosOut == 0) {
    all.assign(reinterpret_cast<const char*>(h.Buf), h.PosIn);
  } else {
    all.assign(reinterpret_cast<const char*>(h.Buf) + h.PosIn, h.BufSize - h.PosIn);
    all.append(reinterpret_cast<const char*>(h.Buf), h.PosIn);
  }
  // Each print is one NUL-terminated piece; pieces join into lines at their "\r\n".
  std::vector<std::string> lines;
  std::string current;
  for (char c : all) {
    if (c == 0) continue;
    current += c;
    if (current.size() >= 2 && current.compare(current.size() - 2, 2, "\r\n") == 0) {
      lines.push_back(current.substr(0, current.size() - 2));
      current.clear();
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

bool FirmwareTest::HistoryHas(const std::string& text) const {
  for (const std::string& l : HistoryLines()) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace testsupport
