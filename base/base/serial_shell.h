// What the serial shell sets up for the UART driver: the routine woken for each byte received
// on UART0, the second UART's wake-up queue and the capture's hold on the port. The driver
// keeps them; the shell (SerialKeyServer) creates the routine and the queue and sets the hold.

#pragma once

#include "base/platform.h"
#include "platform/nucleus/nucleus.h"

extern tHISRInfo UART0_R_HISR;  // "UART0_R", woken once per byte received on UART0
extern NU_QUEUE* gpSER_QUE;     // "SER_QUE", the second UART's wake-ups; null until created
extern int gEnableUl;           // nonzero while a capture owns the port: strings are held off
