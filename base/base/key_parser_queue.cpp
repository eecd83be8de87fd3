// The modem-side key parser's command queue (see key_parser_queue.h); the parser creates it.

#include "base/key_parser_queue.h"

NU_QUEUE gMsgQueue;
