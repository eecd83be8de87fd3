// The music engine's description lock is made by start-up in one machine's kernel and kept in
// a firmware global: a program whose cases start the engine lets it go after every machine, or
// the next machine's descriptions wait on a semaphore its kernel never knew.

#pragma once

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "platform/nucleus/testing/after_each_machine.h"

namespace testsupport {

inline const bool kMusicEngineLockGoesWithEachMachine = [] {
  nucleus::testing::AfterEachMachine(&DropMusicEngineLock);
  return true;
}();

}  // namespace testsupport
