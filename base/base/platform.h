// The platform tables: every system task the firmware can run and every system queue, by
// index, and the creation of high-level interrupt routines from records their drivers own.
//
// The task table is also the directory through which tasks reach each other: each task slot
// owns an event group of the task's name, and other code finds it (or a queue) through
// GetSysInfoPtr / GetQueueInfoPtr. Applications' own tasks are not here; the window system's
// task factory makes those.

#pragma once

#include "base/types.h"
#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "platform/nucleus/nucleus.h"

enum Tasks : UINT32 {
  T_UMSINT = 0,
  T_UMS_MTP,
  T_SRL_KEY_SRV,
  T_VID,
  T_LOCALPLAY,
  T_MOVCTRL,
  T_MOVEVHandler,
  T_MOVDISP,
  T_AUD,
  T_VDSVC,
  T_TOUCHKEY,  // 10
  T_CAMERA,
  T_MSG_ROUTER,
  T_INIT,
  T_TAT,
  T_SEAGENT,
  T_HANDLER,
  T_SLEEP,
  T_PM_TEST,
  T_FILEMGR,
  T_VCLIPTASK,  // 20
  T_VCLIPSAVE,
  T_VIDENC,
  T_AUDENC,
  T_WATCH_CARD,
  T_LCDC,
  T_IPCSYNC,
  T_FSDB,
  T_MPEBUFFER,
  T_MUSICENGINE,
  T_PCM_PLAYER,  // 30
  T_IPCTRAN,
  T_WRG,
  T_WRG_DISPATCHER,
  T_WRG_CASTER,
  T_POLICY,
  T_WDT,
  T_TXT,
  NUM_OF_TASK  // 38
};

enum Queues : UINT32 {
  Q_OS2SYS = 0,
  Q_SYS2AUD,
  Q_SYS2VID,
  Q_SYS2TXT,
  Q_TAT,
  Q_CAMERA,
  Q_MOVCTRL,
  Q_SEA,
  Q_EVHANDLER,
  Q_FILEMGR,
  Q_FSDB_QUERY,  // 10
  Q_FSDB_RESULT,
  Q_SYNCQUEUE,
  Q_VCLIPTASK,
  NUM_OF_Q  // 14
};

typedef VOID (*TASK_ENTRY)(UNSIGNED argc, VOID* argv);

// One task slot. The stack pointer is the slot's in-use mark: null means no task.
typedef struct _SystemInfo {
  NU_TASK* pTask;
  CHAR name[10];  // the table name cut to 9 characters (the kernel keeps 8)
  TASK_ENTRY task_entry;
  VOID* stack_address;
  UINT32 stack_size;
  UINT8 priority;
  UINT32 time_slice;
  OPTION preempt;
  NU_EVENT_GROUP evGrp;  // named like the task; other tasks set its bits to wake it
} SYSINFO;

// One queue slot; sizes in 32-bit words.
typedef struct _QueInfo {
  NU_QUEUE queue;
  CHAR qname[10];
  UINT32 queue_size;
  OPTION message_type;
  UINT32 message_size;
  OPTION suspend_type;
  VOID* stack_address;  // the queue's buffer
} QUEINFO;

// A high-level interrupt routine, owned by its driver.
typedef struct {
  NU_HISR hHandle;
  VOID* pStack;
  UINT32 u32StackSize;
  VOID (*pHandlerFunc)(VOID);
  CHAR szName[8];
  UINT8 priority;  // 0 to 2
  bool bCreated;
} tHISRInfo;

class CPlat {
 public:
  CPlat();
  ~CPlat();

  void Create();  // the table lock "PLAT"; creation and deletion need it

  SYSINFO* GetSysInfoPtr(UINT32 id) { return &m_SystemInfo[id]; }
  QUEINFO* GetQueueInfoPtr(UINT32 id) { return &m_QueueInfo[id]; }
  void SetSysInfo(UINT32 id, const char* name, TASK_ENTRY entry, UINT32 stack_size,
                  UINT8 priority, UINT32 time_slice, OPTION preempt);
  void SetQueueInfo(UINT32 id, const char* name, UINT32 queue_size, OPTION message_type,
                    UINT32 message_size, OPTION suspend_type);

  // Null when the slot already has a task, or has no entry to run.
  SYSINFO* CreateTask(UINT32 id, UINT32 start);
  void CreateTaskWithSysInfo(SYSINFO* info, UINT32 start);
  void DeleteTask(UINT32 id);
  void DeleteTaskWithSysInfo(SYSINFO* info);

  QUEINFO* CreateQueue(UINT32 id);
  QUEINFO* CreateQueueWithQueInfo(QUEINFO* info);
  void DeleteQueue(UINT32 id);

  void SetHisrInfo(tHISRInfo* info, VOID (*handler)(VOID), const char* name, UINT8 priority,
                   UINT32 stack_size);
  bool CreateHisr(tHISRInfo* info);
  int DeleteHisr(tHISRInfo* info);

 private:
  SYSINFO m_SystemInfo[NUM_OF_TASK];
  QUEINFO m_QueueInfo[NUM_OF_Q];
  SmartPtr<CCriticalSection> m_pCS;
};

extern CPlat ThePlatform;

// The same operations for C callers, on ThePlatform.
extern "C" {
SYSINFO* GetSysInfoPtr(UINT32 id);
QUEINFO* GetQueueInfoPtr(UINT32 id);
QUEINFO* CreateQueue(UINT32 id);
void DeleteQueue(UINT32 id);
SYSINFO* CreateTask(UINT32 id, UINT32 start);
void DeleteTask(UINT32 id);
void SetHisrInfo(tHISRInfo* info, VOID (*handler)(VOID), const char* name, UINT8 priority,
                 UINT32 stack_size);
bool CreateHisr(tHISRInfo* info);
}
