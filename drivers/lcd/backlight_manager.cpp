// The backlight exceptions, under the lock "BLightM".

#include "drivers/lcd/backlight_manager.h"

#include "base/panic.h"
#include "DBGUTL/debug.h"
#include "drivers/lcd/lcdc_task.h"

CBacklightManager* CBacklightManager::_instance = nullptr;

CBacklightManager* CBacklightManager::getInstance() {
  if (!_instance) _instance = new CBacklightManager();
  return _instance;
}

CBacklightManager::CBacklightManager() : m_FlowCtrl{} {
  const STATUS s = NU_Create_Semaphore(&m_FlowCtrl, const_cast<CHAR*>("BLightM"), 1, NU_FIFO);
  ASSERT(s == NU_SUCCESS);
}

void CBacklightManager::Lock() {
  const STATUS s = NU_Obtain_Semaphore(&m_FlowCtrl, NU_SUSPEND);
  ASSERT(s == NU_SUCCESS);
}

void CBacklightManager::Unlock() {
  const STATUS s = NU_Release_Semaphore(&m_FlowCtrl);
  ASSERT(s == NU_SUCCESS);
}

void CBacklightManager::registerException(std::string name, bool on) {
  Lock();
  if (!backlightException.emplace(name, on).second) {
    sprintln("The name is registered already. %s", name.c_str());
    ASSERT(false);
  }
  Unlock();
}

void CBacklightManager::setExceptionState(std::string name, bool on) {
  Lock();
  auto it = backlightException.find(name);
  if (it != backlightException.end()) {
    it->second = on;
  } else {
    sprintln("Unregistered name.: %s", name.c_str());
    ASSERT(false);
  }
  // The last exception gone: the panel gets its full time before it dims.
  if (!on && !isException()) reset_normal_backlight_ctl_timer();
  Unlock();
}

bool CBacklightManager::getExceptionState(std::string name) {
  Lock();
  auto it = backlightException.find(name);
  const bool on = it != backlightException.end() && it->second;
  Unlock();
  return on;
}

bool CBacklightManager::isException() {
  for (const auto& [name, on] : backlightException) {
    if (on) return true;
  }
  return false;
}

void CBacklightManager::printExceptionState() {
  Lock();
  for (const auto& [name, on] : backlightException) {
    sprintln("Exception name : %s, on :  %d", name.c_str(), on);
  }
  Unlock();
}

void CBacklightManager::printExceptionOn() {
  Lock();
  for (const auto& [name, on] : backlightException) {
    if (on) sprintln("Backlight exception name : %s, on :  %d", name.c_str(), on);
  }
  Unlock();
}
