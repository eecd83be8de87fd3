// The firmware test fixture. Kernel objects live as long as one machine, so each test's task
// builds the collector's lock and the panic service's history afresh, and whatever a machine
// of the program (this fixture's or any other on the kernel) left bound to its kernel goes
// when it ends.

#include "support/firmware_fixture.h"

#include "DBGUTL/dbg_port.h"
#include "Startup/startup.h"
#include "base/critical_section.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/semaphore.h"
#include "platform/nucleus/testing/after_each_machine.h"
#include "support/file_system_stop.h"
#include "support/paged_memory.h"

namespace testsupport {

namespace {
[[noreturn]] void ThrowHalt() { throw PanicHalted{}; }
void RecordReport(const char* file, int line, int code) {
  FirmwareTest::reports().push_back({file ? file : "", line, code});
}

// The paged window, the panic history and the board semaphores hold semaphores of the machine
// that made them: the next machine would wait on a semaphore its kernel never knew. Fixtures that bring these up
// inside another fixture's machine (the file system's, the database's) have no teardown of
// their own for them, so every machine of the program lets them go.
void ForgetMachineObjects() {
  PagedMemoryDown();
  delete ThePanic.m_pPanicMessage;
  ThePanic.m_pPanicMessage = nullptr;
  bSemaInited = FALSE;  // the next machine's start makes them again
}
const bool kForgetsMachineObjects = [] {
  nucleus::testing::AfterEachMachine(&ForgetMachineObjects);
  return true;
}();
}  // namespace

void FirmwareTest::StartServices() {
  ThePanic.m_PanicMode = true;  // the old machine's objects go without assertions
  gForcePrint = FALSE;
  bUartInitialized = FALSE;     // these tests read the history; no debug port is open
  delete TheGCEngine.m_pCS;
  TheGCEngine.m_pCS = nullptr;
  TheGCEngine.m_bCreated = false;
  TheGCEngine.m_rcnt.clear();
  TheGCEngine.Create();
  delete ThePanic.m_pPanicMessage;
  ThePanic.m_pPanicMessage = nullptr;
  ThePanic.Create();
  SetPanicHaltRoutine(&ThrowHalt);
  SetReportObserver(&RecordReport);
  FirmwareTest::reports().clear();
  InstallHooks();  // as the start-up does first: the layers' calls up into the applications
}

void FirmwareTest::Rearm() {
  ThePanic.m_PanicMode = true;
  delete ThePanic.m_pPanicMessage;
  ThePanic.m_pPanicMessage = nullptr;
  ThePanic.Create();
}

bool Panics(const std::function<void()>& body) {
  try {
    body();
  } catch (const PanicHalted&) {
    NU_Control_Interrupts(NU_ENABLE_INTERRUPTS);
    NU_Change_Preemption(NU_PREEMPT);
    NU_USER_MODE();
    return true;
  }
  return false;
}

std::vector<Report>& FirmwareTest::reports() {
  static std::vector<Report> r;
  return r;
}

void FirmwareTest::Run(std::function<void()> body, sim::Nanos limit) {
  RunInTask(
      [this, &body] {
        StartServices();
        StartInTask();
        body();
      },
      10, limit);
}

void FirmwareTest::TearDown() {
  StopFileSystem();
  KernelTest::TearDown();
  // Between machines nothing may panic: the kernel objects are gone.
  ThePanic.m_PanicMode = true;
  SetReportObserver(nullptr);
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
  // Each print is one NUL-terminated text; texts join into lines at their "\r\n".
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
