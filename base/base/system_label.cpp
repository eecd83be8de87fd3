// System labels, one stack per task, all under the one lock "SLabel". Printing works on a copy
// of each stack so the map is not changed while it prints.

#include "base/system_label.h"

#include "DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/panic.h"

CSystemLabel TheSystemLabel INIT_ORDER(INIT_PRIO_SYSTEM_LABEL);

void CSystemLabel::Init() { m_pCS = new CCriticalSection("SLabel", 0); }

void CSystemLabel::Push(const char* file, UINT32 line, const char* label) {
  SLC entry{file ? file : "", line, label ? label : "", TMT_Retrieve_Clock()};
  SmartLock<CCriticalSection> lock(*m_pCS);
  m_mSLC[TCC_Current_Task_Pointer()].push(std::move(entry));
}

void CSystemLabel::Pop() {
  SmartLock<CCriticalSection> lock(*m_pCS);
  auto it = m_mSLC.find(TCC_Current_Task_Pointer());
  // A pop without its push: the lock is given back first, so that the panic can still print
  // every task's labels.
  if (it == m_mSLC.end() || it->second.empty()) {
    lock.Unlock();
    hold();
    return;
  }
  it->second.pop();
}

void CSystemLabel::_PrintLabel(NU_TASK* task, std::stack<SLC> labels) {
  // A panic writes into the history only: the UART may be what failed.
  const bool panic = !IsPanicMode();
  if (panic) dprint("[SystemLabel] Task: %s\r\n", task->tc_name);
  else sprintln("[SystemLabel] Task: %s", task->tc_name);
  for (int depth = 1; !labels.empty(); ++depth) {
    const SLC& l = labels.top();
    if (panic) {
      dprint("<%s> %s, %d T:%d\r\n", l.m_label.c_str(), l.m_fname.c_str(),
             static_cast<int>(l.m_line), static_cast<int>(l.m_tick));
    } else {
      sprintln("<%s> %s, %d T:%d", l.m_label.c_str(), l.m_fname.c_str(),
               static_cast<int>(l.m_line), static_cast<int>(l.m_tick));
    }
    labels.pop();
    for (int i = 0; i < depth; ++i) {
      if (panic) dprint("    ");
      else sprint("    ");
    }
  }
  if (panic) dprint("\r\n");
  else sprint("\r\n");
}

void CSystemLabel::Print() {
  if (!DBG_ON(KSERIAL)) return;
  // During a panic the lock is not taken: the task that died may hold it, and nothing else
  // runs any more to change the map.
  const bool panic = !IsPanicMode();
  if (!panic) m_pCS->Lock();
  for (const auto& [task, labels] : m_mSLC) _PrintLabel(task, labels);
  if (!panic) m_pCS->Unlock();
}

bool CSystemLabel::IsTaskClean(NU_TASK* task) {
  SmartLock<CCriticalSection> lock(*m_pCS);
  auto it = m_mSLC.find(task);
  if (it == m_mSLC.end()) return true;
  if (!it->second.empty()) return false;
  m_mSLC.erase(it);
  return true;
}

void __PushLabel(const char* file, UINT32 line, const char* label) {
  TheSystemLabel.Push(file, line, label);
}
void __PopLabel() { TheSystemLabel.Pop(); }
void __PrintLabel() { TheSystemLabel.Print(); }
void __CheckTask(NU_TASK* task) { ASSERT(TheSystemLabel.IsTaskClean(task)); }
