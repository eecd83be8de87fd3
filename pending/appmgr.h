// STAND-IN, replaced by the application manager and main menu work. Delete appmgr.h and
// appmgr.cpp when it merges.

#pragma once

// Creates the main-menu window object and starts it.
void Application_Initialize_MainMenu(void* unused);
