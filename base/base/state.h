// The UI state record: what the phone is doing, as the last of a bounded history of reported
// states with the kernel tick of each. Every change runs the policies in the order they were
// added. The panic keeps the history in its record.

#pragma once

#include <deque>
#include <list>
#include <string>

#include "Policy/policy_base.h"
#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "base/ui_state.h"

namespace State {

class CState {
 public:
  static constexpr size_t kHistoryDepth = 290;

  void Init();  // the lock "STATELOCK", SYSTEM_IDLE as first state, then the policies
  void AddPolicy(CPolicyBase* policy);

  // The only way to change the state. Reporting the current state again changes nothing.
  CState& operator=(UI_STATE state);

  UI_STATE GetCurrent();
  // Read without the lock, while the system is stopped (the panic record drains them).
  std::deque<UI_STATE>& GetHistory() { return history; }
  std::deque<UINT32>& GetTick() { return tick; }
  static std::string GetStateName(UI_STATE state);

  void CheckPolicy(UI_STATE state);

  std::deque<UI_STATE> history;
  std::deque<UINT32> tick;
  std::list<CPolicyBase*> m_lPolicy;
  bool m_bCheckPolicy = true;
  SmartPtr<CCriticalSection> m_pCS;
};

}  // namespace State

extern State::CState TheState;

// Installs the policies in the order they run: the base's own, then the one the installed maker
// makes.
void PolicyFactory();

// The maker of the policy of the layers above the base (the modem-side screen's hand-over),
// installed by the start-up before the state record starts; PolicyFactory runs its policy last.
void State_InstallPolicyMaker(CPolicyBase* (*make)());
