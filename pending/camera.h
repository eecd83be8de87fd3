// STAND-IN, replaced by the camera and camcorder work. Delete camera.h and camera.cpp when it
// merges.

#pragma once

#include <string>
#include <vector>

#include "base/types.h"
#include "Apps/Common/inc/command_proc.h"
#include "platform/nucleus/nucleus.h"

// The camera's recording mode (7 while recording).
extern UINT8 gRecordMode;

// What the camera application calls of its later parts (the option list, the switch to the
// camcorder, the interruption handler). Each logs a line and answers harmlessly; the camera goes
// on as if the part had come back at once.
namespace pending {
void CameraOptionList();
// The interruption handler's entries, by name.
void CameraIPCHandler(const char* aEntry);
// The stand-ins called since the last clear, by name ("options", "camcorder", the handler's
// entry names).
std::vector<std::string>& camera_standin_calls();
}  // namespace pending

// The album's start entry (EAppEmbeded from the camera).
#include "Apps/Album/AppUI/inc/album_command.h"
