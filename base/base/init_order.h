// The order in which the firmware's global singletons are built before the reset routine runs.
//
// The runtime's start-up runs every static constructor before `main`. Link order is not an
// order anyone can rely on, so each singleton names its place here and is declared
//
//   CPlat ThePlatform INIT_ORDER(INIT_PRIO_PLATFORM);
//
// The panic service comes first: it is built disarmed, so an assertion raised by any later
// constructor does nothing. The base singletons create no kernel object; their locks and tasks
// come later, in Application_Initialize and StartSystem, once the kernel is up.
//
// Lower numbers are built first. 101 to 199 belong to the board port's own start-up.

#pragma once

#define INIT_ORDER(prio) __attribute__((init_priority(prio)))

// 1. The panic service ThePanic.
#define INIT_PRIO_PANIC 1000
// 2. The root module: TheAudioManager, TheScreenManager, TheBluetooth, TheSetting,
//    TheBmpHolder, TheState, in this order.
#define INIT_PRIO_AUDIO_MANAGER 1100
#define INIT_PRIO_SCREEN_MANAGER 1101
#define INIT_PRIO_BLUETOOTH 1102
#define INIT_PRIO_SETTING 1103
#define INIT_PRIO_BMP_HOLDER 1104
#define INIT_PRIO_STATE 1105
// 3. The memory module: TheVirtualMemoryManager, TheSmartMemory, VirtualMemoryPool.
#define INIT_PRIO_VIRTUAL_MEMORY 1200
#define INIT_PRIO_SMART_MEMORY 1201
#define INIT_PRIO_MEMORY_POOL 1202
// 4. The system time TheSystemTime.
#define INIT_PRIO_SYSTEM_TIME 1300
// 5. The platform tables ThePlatform (its constructor fills the task and queue tables).
#define INIT_PRIO_PLATFORM 1400
// 6. The system labels TheSystemLabel.
#define INIT_PRIO_SYSTEM_LABEL 1500
// 7. The modem-link router's and the version module's objects, the key store TheKey, the
//    collector TheGCEngine.
#define INIT_PRIO_MSGROUTER 1600
#define INIT_PRIO_VERSION 1601
#define INIT_PRIO_KEY 1700
#define INIT_PRIO_GC_ENGINE 1800
// 8. Then the singletons of the window system, the engines, the drivers and the applications.
#define INIT_PRIO_GRAFIX 2000
#define INIT_PRIO_ENGINES 2100
#define INIT_PRIO_DRIVERS 2200
#define INIT_PRIO_APPS 2300
