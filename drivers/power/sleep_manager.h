// What keeps the phone awake: named sleep exceptions that the subsystems needing the processor
// hold on (screen lit, TV-out, USB, serial shell, file transfer, broadcast TV), and any task
// other than a few background ones having run since the last check.

#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CSleepManager {
 public:
  typedef std::map<std::string, bool> ExceptionType;
  typedef std::vector<NU_TASK*> TASKSType;

  // Created on first use, with the lock "SleepM".
  static CSleepManager* getInstance();
  ~CSleepManager() = default;

  void registerException(std::string name, bool on);
  void setExceptionState(std::string name, bool on);
  BOOL isException();  // any exception on

  // Whether a task that counts has been scheduled since the previous check; remembers every
  // task's count for the next one.
  BOOL IsAnyRunningTask();
  BOOL isExceptionTask(NU_TASK* task);

  void printRunningTask();
  void printExceptionState();
  void printExceptionOn();
  void Lock();
  void Unlock();

  ExceptionType sleepException;
  NU_SEMAPHORE m_FlowCtrl{};
  TASKSType runningTasks;

  // The manager lives from start-up to power-off; a test starting a new machine forgets it.
  static CSleepManager* _instance;

 private:
  CSleepManager();
};

// For callers without the class: any non-zero `on` holds the exception.
void SleepsetExceptionState(char* name, UINT8 on);
