// Named backlight exceptions: while any is on, the LCD control task does not dim the panel when
// its inactivity time runs out. Applications and drivers switch their own on and off; when the
// last one goes off the full-brightness time starts again, so the panel does not dim at once.

#pragma once

#include <map>
#include <string>

#include "platform/nucleus/nucleus.h"

typedef std::map<std::string, bool> ExceptionType;

class CBacklightManager {
 public:
  static CBacklightManager* getInstance();  // created on the first call, without a lock

  void registerException(std::string name, bool on);
  void setExceptionState(std::string name, bool on);
  bool getExceptionState(std::string name);
  bool isException();  // no lock: the LCD control task and setExceptionState call it
  void printExceptionState();
  void printExceptionOn();

  void Lock();
  void Unlock();

  ExceptionType backlightException;
  NU_SEMAPHORE m_FlowCtrl;  // "BLightM", guards the map
  static CBacklightManager* _instance;

 private:
  CBacklightManager();
};
