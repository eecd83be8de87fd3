// The start-up spine: the kernel's application entry, then the initial task "T_INIT".
//
// Everything here runs in a fixed order because each step stands on the ones before it: the
// panic service is armed before anything that may assert for real, the system pool exists
// before the debug port takes its rings from it, and the engines get their own 200 ticks to
// set themselves up before the user interface starts on top of them.

#include "Startup/startup.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "QNV5/PIL/flash_page_store.h"
#include "QNV5/PIL/qnv5_filesystem_init.h"
#include "UIFramework/GUIEventDispatcher/gui_event_dispatcher.h"
#include "UIFramework/GUIEventDispatcher/parsing_event_queue_task.h"
#include "base/DBGUTL/debug.h"
#include "base/Retargeting/retarget.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "base/task_entries.h"
#include "drivers/I2C/basic_drv_init.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "base/dm340_regs.h"
#include "drivers/lcd/lcd.h"
#include "drivers/power/power_manager.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Factory/lcd_color_test.h"
#include "base/app_notices.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "GLib/bmp_holder.h"
#include "base/gc_engine.h"
#include "VOZarod/src/media_buffers.h"
#include "base/memory_map.h"
#include "base/base/memory_areas.h"
#include "base/memory_pool.h"
#include "base/smart_memory.h"
#include "base/virtual_memory.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/state.h"
#include "base/system_label.h"
#include "FSDB/port/fsdb.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "Apps/Common/inc/DataManagerTask.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/ImageService/image_transfer.h"
#include "Apps/Common/inc/DataManager.h"
#include "BRISVEL/camera/Camera_Task.h"
#include "platform/dm340/bus.h"

namespace {

// Shared with the modem side: the link window, and the camera's self-shot screen socket.
constexpr UINT32 kLinkWindow = 0x03C00000;
constexpr UINT32 kLinkWindowSize = 0x00100000;
constexpr UINT32 kScreenSocket = 0x00A2C000;
constexpr UINT32 kScreenSocketSize = 0x00064000;

constexpr UINT32 kInitStackSize = 16384;
constexpr UINT32 kInitTimeSlice = 10;
constexpr UNSIGNED kEngineSettleTicks = 200;

}  // namespace

// ---- Application_Initialize ----

// The modem side finds these windows as it left them otherwise; both start clean.
void ClearMem() {
  std::memset(U32_TO_PTR(void*, kLinkWindow), 0, kLinkWindowSize);
  std::memset(U32_TO_PTR(void*, kScreenSocket), 0, kScreenSocketSize);
}

// A failed allocation once panic handling is armed is an assertion at a fixed place. Before
// that it has no effect; the handler then steps aside, because the C++ allocator would call a
// handler that returns again and again for the same request.
void NEW_ERR() {
  if (IsPanicMode()) {
    AssertCStub("base\\src\\root", 475);
    return;
  }
  std::set_new_handler(nullptr);
}

// The kernel's application entry: runs once, before the scheduler, privileged, interrupts
// masked. Its argument (the first free memory) is not used: the memory map is fixed.
void Application_Initialize(VOID*) {
  std::set_new_handler(NEW_ERR);
  ClearMem();
  InstallBaseHooks();
  // The protection map and the paged window are set up while assertions are still inert:
  // a failure there goes unnoticed rather than stopping a phone that has no panic yet.
  SetProtection();
  SetVirtualMemory(&TheFlashPageStore);
  ThePanic.Create();
  SystemMemory_Init();
  DBG_Init();
  basic_drv_init();
  dsplock_init();
  Allocate_memory_pool();
  ResetSuperPage();

  // "T_INIT" is not a table task: its control block and stack come from the runtime heap and
  // are never given back.
  NU_TASK* task = static_cast<NU_TASK*>(std::calloc(1, sizeof(NU_TASK)));
  VOID* stack = std::malloc(kInitStackSize);
  const STATUS status =
      task == nullptr || stack == nullptr
          ? NU_NO_MEMORY
          : NU_Create_Task(task, const_cast<CHAR*>("T_INIT"), Init_Task, 0, nullptr, stack,
                           kInitStackSize, 0, kInitTimeSlice, NU_NO_PREEMPT, NU_START);
  if (status != NU_SUCCESS) {
    // Without the initial task there is no system to start: stay here, before the scheduler,
    // reading a register so that simulated time goes on while nothing else can.
    for (;;) (void)REG16(INTC_IRQ0).read();
  }
}

// ---- T_INIT ----

// "T_INIT" runs at the highest priority and cannot be preempted, so the tasks it starts only
// run while it waits: inside a service, during the sleep, and once it has ended.
VOID Init_Task(UNSIGNED, VOID*) {
  if (DBG_ON(KCOMMON)) {
    const SuperPage& s = TheSuperPage;
    sprintln("[INIT] SuperPage Flip:%d EarJack:%d TVoutPath:%d BtAVAudioPath:%d AudioPath:%d "
             "AudioAmpUsed:%d TVout:%d TVoutMode:%d TVoutPortrait:%d WaveFileNumber:%u",
             s.Flip, s.EarJack, s.TVoutPath, s.BtAVAudioPath, s.AudioPath, s.AudioAmpUsed,
             s.TVout, s.TVoutMode, s.TVoutPortrait, s.WaveFileNumber);
  }
  DBG_LINE(KCOMMON, "[INIT] StartSystem");
  StartSystem();
  DBG_LINE(KCOMMON, "[INIT] StartGrafixWnd");
  StartGrafixWnd();
  DBG_LINE(KCOMMON, "[INIT] StartEngine");
  StartEngine();
  // The engine and service tasks set themselves up now, before the toolkit and the user
  // interface start on top of them.
  DBG_LINE(KCOMMON, "[INIT] Sleep %u", kEngineSettleTicks);
  const UNSIGNED before = NU_Retrieve_Clock();
  NU_Sleep(kEngineSettleTicks);
  DBG_LINE(KCOMMON, "[INIT] Slept %u ticks", NU_Retrieve_Clock() - before);
  DBG_LINE(KCOMMON, "[INIT] StartUI");
  StartUI();
  DBG_LINE(KCOMMON, "[INIT] T_INIT done");
}

void StartSystem() {
  InstallHooks();
  InitMutex();
  TheGCEngine.Create();
  ThePlatform.Create();
  TheKey.Create();
  CLCD::CreateSemaCLCD();
  LCD_Color_Test_Create();
  TheState.Init();
  TheSystemLabel.Init();
  FileSystem_Init();
  InitPowerMode();
  CreateVirtualMemoryPool(kPagedWindow, kPagedWindowSize);
  LoadVirtualImage();
  InitUILock();
}

void StartGrafixWnd() { CGrafixInitT::InitializeEventGrp(); }

void StartEngine() {
  static const Tasks kFirst[] = {T_TAT,     T_SRL_KEY_SRV, T_MSG_ROUTER, T_UMSINT, T_MOVCTRL,
                                 T_MOVEVHandler, T_MOVDISP, T_VDSVC, T_CAMERA, T_SLEEP,
                                 T_TOUCHKEY, T_LCDC,   T_WATCH_CARD};
  Camera_InstallThumbnailHooks({&CDataManager::AppExitHandshake, &imageThumbnailDecode});
  InstallRunningApplicationHolders(&RunningAppHolders);
  for (Tasks t : kFirst) ThePlatform.CreateTask(t, 1);
  FSDB_Init();
  MetaDB::Prepare();
  ThePlatform.CreateTask(T_MPEBUFFER, 1);
  ThePlatform.CreateTask(T_MUSICENGINE, 1);
  InitMusicEngine();
  ThePlatform.CreateTask(T_PCM_PLAYER, 1);
  ThePlatform.CreateTask(T_UMS_MTP, 1);
}

void StartUI() {
  CGrafixInitT::Initialize();
  CGUIEventDispatcherMain::StartGUIDispatcher();
  Application_Initialize_MainMenu(nullptr);
  CParsingEventQueueTask::TaskCreate();
  Application_Initialize_DBInsert();
}
