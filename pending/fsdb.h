// STAND-IN, replaced by the media-library database work. Delete fsdb.h and fsdb.cpp when it
// merges.

#pragma once

// Creates the queues Q_FSDB_QUERY and Q_FSDB_RESULT and the task T_FSDB, then opens "fsdb.db".
void FSDB_Init();

class MetaDB {
 public:
  static void Prepare();  // creates missing tables with their default rows
};

// Starts the data manager task "DB Insert".
void Application_Initialize_DBInsert();
