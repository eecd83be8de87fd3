// What the music and movie engines' tests make afresh on each machine before the engines
// start: the phone's state, the power modes, the media pools and the DSP's locks (the kernel
// objects of an earlier machine went with it).

#pragma once

#include "VOZarod/DspAlgs/dsplock.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/state.h"
#include "drivers/power/power_manager.h"

namespace dsp_test {

inline void EngineServicesUp() {
  TheState.history.clear();
  TheState.tick.clear();
  TheState.m_lPolicy.clear();
  TheState.Init();
  delete CPowerManager::_instance;
  CPowerManager::_instance = nullptr;
  InitPowerMode();
  Allocate_memory_pool();
  LOCK_Semaphore = 0;
  LOCK_MetaSemaphore = 0;
  dsplock_init();
}

// The DSP's lock and the codec layer's records as before any codec was loaded.
inline void CodecStateUp() {
  LOCK_Semaphore = 0;
  dsplock_init();
  gIG_codecInfo = IG_CodecInfo{};
  g_CodecType = CODEC_NONE;
  g_codecStatus = CODE_STATUS{};
  gDspHisrInfo = tHISRInfo{};
}

}  // namespace dsp_test
