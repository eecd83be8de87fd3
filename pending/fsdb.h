// STAND-IN, replaced by the application tables and the data manager. Delete fsdb.h and
// fsdb.cpp when they merge.

#pragma once

class MetaDB {
 public:
  static void Prepare();  // creates missing tables with their default rows
};

// Starts the data manager task "DB Insert".
void Application_Initialize_DBInsert();
