// STAND-IN, replaced by the application window base work (controls, key sounds, the indicator
// bar). Delete this file when it merges.

#pragma once

#include "pending/issue35_standin.h"
