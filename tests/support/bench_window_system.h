// The window system as start-up leaves it, for benchmarks that time a window inside one task:
// the shared-object collector, the resource image in the paged window, the UI lock and event
// group, the raster library on the screen and the toolkit's desk defaults. Needs the paged
// memory up and RESOURCE_IMAGE_PATH from the benchmark's build.

#pragma once

#include "UIFramework/inc/grafix_system.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "GLib/bmp_holder.h"
#include "drivers/video/screen_manager.h"
#include "base/gc_engine.h"
#include "platform/grafix/grafix.h"
#include "support/paged_memory.h"

namespace testsupport {

inline void StartBenchWindowSystem() {
  TheGCEngine.Create();
  PutResourceImage(RESOURCE_IMAGE_PATH);
  LoadVirtualImage();
  InitUILock();
  CGrafixInitT::InitializeEventGrp();
  GRAFIX_Reset();
  TheScreenManager.SetOwner(SCREEN_TAT);
  TK_Config();
  SCREENI_InitGraphics(260);
  TK_NonNMI_Desktop_App_Defaults();
  TK_Desktop_App_Defaults();
}

}  // namespace testsupport
