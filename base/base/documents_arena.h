// The documents kit's arena lies inside the memory an MTP session takes over: the kit's host
// marks while it holds the arena, so that a session never starts over a document still open.

#pragma once

#include "base/types.h"

inline volatile BOOLEAN gDocumentsArenaHeld = FALSE;
