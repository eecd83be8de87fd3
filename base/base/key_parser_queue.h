// "QCamera", the modem-side key parser's command queue. The parser (in the window framework)
// reads it; the modem link also puts the key release of a closing hall sensor on it, so it is
// declared down here where both reach it.

#pragma once

#include "platform/nucleus/nucleus.h"

extern NU_QUEUE gMsgQueue;
