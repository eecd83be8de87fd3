// The application tables: created with their default rows once at start-up, right after the
// database task has opened "fsdb.db". A table that exists is left alone, so stored rows are
// never reset; a missing one is made again with its default row.

#pragma once

class MetaDB {
 public:
  static void Prepare();
};

// The CREATE TABLE texts and, at the same index, each table's default INSERT (null where the
// table starts empty); both end with a null entry.
extern const char* const kMetaCreate[];
extern const char* const kMetaInsert[];
