// The database file's trees checked and mended page by page, straight through the page store,
// following SQLite 3's documented file format: b-tree pages (types 2, 5, 10, 13) with their
// cell pointers, varints, records and overflow chains, and the free list's trunk and leaf
// pages. Roots come from sqlite_schema (a table tree rooted at page 1).
//
// The integrity check erases each damaged page (one that cannot be read as its kind, or whose
// records or overflow chains are broken) and takes it out of its tree: the parent's cell that
// names it goes, or a damaged root becomes an empty page of its kind. The orphan repair hands
// every page that no tree and no free list reaches, its content erased, to the free list, so
// the file stays whole for SQLite. Rows on an erased page are lost; indexes are to be rebuilt
// afterwards (REINDEX). Both run with the connection closed or idle: a connection given is
// flushed first, and the file's change counter moves so that SQLite reads the pages afresh.

#pragma once

#include <cstdint>
#include <vector>

#include "FSDB/port/fsdb.h"

inline constexpr int FSDB_CRACKED = 27;

// The page list both walks keep their pending pages on: a stack of nodes from the engine's
// heap. Pushing 0 changes nothing; popping an empty list gives 0.
struct PGList {
  uint32_t pgno;
  PGList* next;
};
void fsdbBtreePgListPush(PGList** list, uint32_t pgno);
uint32_t fsdbBtreePgListPop(PGList** list);
void fsdbBtreePgListDelete(PGList** list);

// A record (SQLite 3's record format) of `size` bytes: 0 when its header and serial types
// describe exactly its body, FSDB_CORRUPT otherwise.
int fsdbBtreeCheckPayload(const uint8_t* data, uint32_t size);

// The root page of every tree: page 1 (sqlite_schema) and each table's and index's root.
int fsdbSchemaRoots(FSDB_Fsdb db, std::vector<uint32_t>* roots);

// 0, FSDB_IOERR (a page could not be read), FSDB_CORRUPT or FSDB_CRACKED (a child link
// naming page 1): the last error met; 2 when the database has no pages.
int fileBtreeCheckIntegrity(FSDB_Fsdb db, const uint32_t* roots, int count);
// 0; 1 when page 1 cannot be read; 2 when the database has no pages. `dbIndex` 0 is the main
// database, the only one the page store keeps.
int fileBtreeFixOrphanPages(FSDB_Fsdb db, int dbIndex, const uint32_t* roots, int count);
