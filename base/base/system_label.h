// System labels: where each task stands. A task pushes a label (file, line, section) when it
// enters a long-running section such as its entry loop and pops it when it leaves, so that a
// panic, or the serial shell on request, can print for every task where it is and since when.
// Task deletion refuses a task that has not left its labelled sections.

#pragma once

#include <map>
#include <stack>
#include <string>

#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

struct SLC {
  std::string m_fname;
  UINT32 m_line;
  std::string m_label;
  UINT32 m_tick;  // kernel clock at the push
};

class CSystemLabel {
 public:
  void Init();  // the lock "SLabel"; every other call needs it
  void Push(const char* file, UINT32 line, const char* label);
  void Pop();
  void Print();
  void _PrintLabel(NU_TASK* task, std::stack<SLC> labels);
  bool IsTaskClean(NU_TASK* task);

  std::map<NU_TASK*, std::stack<SLC>> m_mSLC;
  SmartPtr<CCriticalSection> m_pCS;
};

extern CSystemLabel TheSystemLabel;

void __PushLabel(const char* file, UINT32 line, const char* label);
void __PopLabel();
void __PrintLabel();
void __CheckTask(NU_TASK* task);

#define PushLabel(label) __PushLabel(__FILE__, __LINE__, (label))
#define PopLabel() __PopLabel()
#define PrintLabel() __PrintLabel()
#define CheckTaskLabel(task) __CheckTask(task)
