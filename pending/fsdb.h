// STAND-IN, replaced by the data manager. Delete fsdb.h and fsdb.cpp when it merges.

#pragma once

// Starts the data manager task "DB Insert".
void Application_Initialize_DBInsert();
