// Command queues: every application window, the application manager, the main menu and several
// service tasks receive their work as messages on a kernel queue of their own.
//
// A message is one of two forms, told apart by bits 0xF000 of word 0:
// - a command (any of the bits set): main command, sub command, then the sender's payload in
//   as many words as hold it (at most 73 words, 292 bytes); the receiver gets the payload's
//   size taken up to whole words;
// - a routed message from the modem link (none of the bits set): the five words of a
//   PublishMessage, whose payload copy the receiver frees after the procedure has read it.

#pragma once

#include "base/file_type.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum QueueMode : INT32 { EQNONE = 0, EQATTACHED = 1, EQCREATED = 2 };

struct CQueueInfo {
  CHAR* name;
  VOID** start_address;
  UNSIGNED* queue_size;
  UNSIGNED* available;
  UNSIGNED* messages;
  OPTION* message_type;
  UNSIGNED* message_size;
  OPTION* suspend_type;
  UNSIGNED* tasks_waiting;
  NU_TASK** first_task;
};
typedef CQueueInfo _QueueInfo;

// A kernel queue, created here (and then owned) or attached.
class CQueue {
 public:
  CQueue() = default;
  virtual ~CQueue();
  CQueue(const CQueue&) = delete;
  CQueue& operator=(const CQueue&) = delete;

  // NU_INVALID_QUEUE when aQueue is a live queue already; storage from "SYS_MEM".
  virtual STATUS Create(NU_QUEUE* aQueue, const char* aName, UNSIGNED aQSize, OPTION aType,
                        UNSIGNED aMSize, OPTION aSuspendType);
  virtual STATUS Attach(NU_QUEUE* aQueue);
  virtual STATUS Delete();

  // Each passes to the kernel; NU_UNAVAILABLE without a queue.
  STATUS Send(VOID* aMsg, UNSIGNED aSize, UNSIGNED aSuspend);
  STATUS FSend(VOID* aMsg, UNSIGNED aSize, UNSIGNED aSuspend);
  STATUS Receive(VOID* aMsg, UNSIGNED aSize, UNSIGNED* aActualSize, UNSIGNED aSuspend);
  STATUS Broadcast(VOID* aMsg, UNSIGNED aSize, UNSIGNED aSuspend);
  STATUS ResetQueue();
  UNSIGNED EstablishedQueues();
  UNSIGNED QueuePointers(NU_QUEUE** aList, UNSIGNED aMaximum);
  STATUS QueueInformation(CQueueInfo& aInfo);
  NU_QUEUE* GetHandle() const { return mQueue; }

  NU_QUEUE* mQueue = nullptr;
  VOID* mStackAddress = nullptr;
  QueueMode mAttachMode = EQNONE;
};

class MCommandProc {
 public:
  virtual void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  virtual ~MCommandProc() = default;
};

// Send modes (bits of aCMode).
enum CMD_MODE : INT32 {
  CMODE_PRIORITY_BASE = 0,    // to the back of the queue
  CMODE_PRIORITY_URGENT = 1,  // to the front
  CMODE_SUSPEND = 2,          // wait while the queue is full (also without bit 4)
  CMODE_NO_SUSPEND = 4,       // fail at once when the queue is full
};

// The timer event a command-bound timer posts to its owner: the first payload word is the id.
inline constexpr UNSIGNED ECMD_MAIN_TIMER_EVENT = 0x4020F003;

inline constexpr UNSIGNED kCommandBits = 0xF000;
inline constexpr UNSIGNED kCommandQueueWords = 1024;
inline constexpr UNSIGNED kCommandMessageWords = 75;
inline constexpr UNSIGNED kCommandPayloadBytes = (kCommandMessageWords - 2) * 4;

enum FilePlayMode : UINT8 {
  AP_FILE_DEFAULT_AP_PLAY = 0,
  CP_FILE_IPC_TO_AP_PLAY = 1,
  AP_FILE_IPC_TO_AP_PLAY = 2,
};

inline constexpr int kCommandClipChars = 256;

struct CMD_DATA {
  UNICHAR Clip[kCommandClipChars];  // the file path
  UINT32 Size;
  FILE_TYPE FileType;
  FilePlayMode PlayMode;
};

// The one pending launch command of an application, with its file.
class CCommandStack {
 public:
  CCommandStack();

  void ResetStack(BOOL aInitStack);
  void SetMain(UNSIGNED aMain) { mMCmd = aMain; }
  void SetSub(UNSIGNED aSub);
  // A different path than the one held is a new command: it is no longer the current one.
  void SetData(const UNICHAR* aClip, UNSIGNED aSize, FILE_TYPE aFileType);
  void SetState(INT32 aState) { mCmdState = aState; }
  void SetPlayMode(FilePlayMode aMode) { mData.PlayMode = aMode; }
  void SetCurrentStack() { mCurrentStackSetted = TRUE; }

  UNSIGNED Main() const { return mMCmd; }
  UNSIGNED Sub() const { return mSCmd; }
  // Null when no path is held.
  const UNICHAR* Clip() const { return mData.Clip[0] != 0 ? mData.Clip : nullptr; }
  UINT32 Size() const { return mData.Size; }
  FILE_TYPE FileType() const { return mData.FileType; }
  FilePlayMode PlayMode() const { return mData.PlayMode; }
  INT32 State() const { return mCmdState; }
  BOOL IsStacked() const { return mCommandStacked; }
  BOOL IsNewStack() const { return !mCurrentStackSetted; }

  UNSIGNED mMCmd = 0;
  UNSIGNED mSCmd = 0;
  CMD_DATA mData{};
  BOOL mCommandStacked = FALSE;
  BOOL mCurrentStackSetted = FALSE;
  INT32 mCmdState = 0;
};

// A command queue with its receive loop and the sends. Each send assembles its message in a
// buffer of its own call, so senders to one object never share a buffer: tasks, and the
// kernel's timer routines posting timer events, may send to the same queue at any moment.
class MCommandProcA : public MCommandProc {
 public:
  MCommandProcA() = default;
  ~MCommandProcA() override;
  MCommandProcA(const MCommandProcA&) = delete;
  MCommandProcA& operator=(const MCommandProcA&) = delete;

  // The base procedure hands timer events to their timer and ignores everything else.
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  // Hands every message to CommandProc until the queue is deleted; then FALSE.
  virtual BOOL ReceiveCommandProc();

  // A second queue is a caller's error; a kernel refusal stops the system.
  void CreateCommandProc(NU_QUEUE* aAppQueue, const char* aQName);
  void DeleteCommandProc();
  void SetCommand(CQueue* aQueue, UNSIGNED aMainCmd, UNSIGNED aSubCmd, const void* aData,
                  UINT aSize, INT32 aCMode);
  void SetCommand(UNSIGNED aMainCmd, UNSIGNED aSubCmd, const void* aData, UINT aSize,
                  INT32 aCMode) {
    SetCommand(mQueue, aMainCmd, aSubCmd, aData, aSize, aCMode);
  }
  void ResetCommand();

  MCommandProcA* GetCommandProc() { return mQueue != nullptr ? this : nullptr; }
  CQueue* GetAppQueue() const { return mQueue; }
  void SetCurrentAppID(INT32 aAppID) { mAppID = aAppID; }
  CCommandStack* CommandStack() { return &mCommandStack; }

  CCommandStack mCommandStack;
  CQueue* volatile mQueue = nullptr;
  NU_EVENT_GROUP mEv{};
  INT32 mAppID = -1;
};
