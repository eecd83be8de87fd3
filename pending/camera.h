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

// The application jump menu over the camera's and the camcorder's viewfinders: it logs a line,
// and the camera goes on as if the menu had closed at once.
namespace pending {
void CameraOptionList();
// The stand-ins called since the last clear, by name ("options").
std::vector<std::string>& camera_standin_calls();
}  // namespace pending

// The album's start entry (EAppEmbeded from the camera).
#include "Apps/Album/AppUI/inc/album_command.h"
