// Integrity check and orphan repair over the raw pages of the database file. Offsets and
// layouts are SQLite 3's file format: the 100-byte file header on page 1 (page size at 16,
// reserved bytes at 20, change counter at 24, first free-list trunk at 32, free-page count at
// 36, version-valid-for at 92), the b-tree page header (type, first freeblock, cell count,
// content start, fragmented bytes, right-most child on interior pages), big-endian cell
// pointers, varints of up to nine bytes, and payloads that spill onto overflow pages each
// starting with the next page's number.

#include "FSDB/core/fsdb_btree_check.h"

#include <sqlite3.h>

#include <cstring>
#include <set>

#include "FSDB/port/fsdb_qnv5.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr uint32_t kPage = FSDB_PAGE_SIZE;
constexpr uint8_t kIndexInterior = 2;
constexpr uint8_t kTableInterior = 5;
constexpr uint8_t kIndexLeaf = 10;
constexpr uint8_t kTableLeaf = 13;

// SQLite's varint: up to eight bytes of seven bits, a ninth of eight. The bytes used, or 0
// when it runs past `end`.
uint32_t Varint(const uint8_t* p, const uint8_t* end, uint64_t* value) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      *value = v << 8 | p[i];
      return 9;
    }
    v = v << 7 | (p[i] & 0x7F);
    if ((p[i] & 0x80) == 0) {
      *value = v;
      return i + 1;
    }
  }
  return 0;
}

// The body bytes of a record field of serial type `type` (10 and 11 are reserved).
uint64_t SerialSize(uint64_t type) {
  static const uint8_t kFixed[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
  return type < 12 ? kFixed[type] : (type - 12) / 2;
}

uint32_t PageCount() { return static_cast<uint32_t>(fsdbQnv5Size(DB_ID) / kPage); }

enum class Read { kOk, kFailed };

Read ReadPage(uint32_t pgno, uint8_t* out) {
  const int rc = fsdbQnv5Read(DB_ID, out, kPage, uint64_t{pgno - 1} * kPage);
  // A short page (its file cut) reads zero-filled: its content is judged like any other.
  return rc == FSDB_QNV5_SUCCESS || rc == FSDB_QNV5_SHORT ? Read::kOk : Read::kFailed;
}

bool WritePage(uint32_t pgno, const uint8_t* bytes) {
  return fsdbQnv5Write(DB_ID, bytes, kPage, uint64_t{pgno - 1} * kPage) == FSDB_QNV5_SUCCESS;
}

// The usable bytes of a page: the page size less the reserved bytes page 1 names.
uint32_t Usable() {
  uint8_t first[kPage];
  if (ReadPage(1, first) != Read::kOk) return kPage;
  return kPage - first[20];
}

// The file changed under any connection: SQLite compares the counter at each transaction and
// reads its pages again.
void BumpChangeCounter(uint8_t* first) {
  const uint32_t counter = bytes::Be32(first + 24) + 1;
  bytes::PutBe32(first + 24, counter);
  bytes::PutBe32(first + 92, counter);
}

void Flush(FSDB_Fsdb db) {
  if (db == nullptr) return;
  sqlite3_db_cacheflush(db);
  sqlite3_db_release_memory(db);
}

bool IsInterior(uint8_t type) { return type == kIndexInterior || type == kTableInterior; }
bool IsBtreeType(uint8_t type) {
  return type == kIndexInterior || type == kTableInterior || type == kIndexLeaf || type == kTableLeaf;
}

// One cell as the walks need it: its child, its payload size and the part kept on the page,
// and the first overflow page.
struct Cell {
  uint32_t child = 0;
  uint64_t payload = 0;
  uint32_t local = 0;
  const uint8_t* data = nullptr;
  uint32_t overflow = 0;
  bool has_payload = false;
  uint32_t offset = 0;  // where the cell lies on its page, and its bytes there
  uint32_t size = 0;
};

// The local part of a payload of P bytes on a page of type `type`.
uint32_t LocalSize(uint8_t type, uint64_t p, uint32_t usable) {
  const uint32_t max_local = type == kTableLeaf ? usable - 35 : (usable - 12) * 64 / 255 - 23;
  const uint32_t min_local = (usable - 12) * 32 / 255 - 23;
  if (p <= max_local) return static_cast<uint32_t>(p);
  const uint32_t k = min_local + static_cast<uint32_t>((p - min_local) % (usable - 4));
  return k <= max_local ? k : min_local;
}

// A b-tree page read and its cells parsed. 0, or FSDB_CORRUPT when the page is not a sound
// page of its kind.
struct Page {
  uint32_t pgno = 0;
  uint8_t bytes[kPage];
  uint32_t header = 0;  // where the b-tree header starts: 100 on page 1
  uint8_t type = 0;
  uint32_t right = 0;
  std::vector<Cell> cells;

  int Parse(uint32_t usable) {
    header = pgno == 1 ? 100 : 0;
    const uint8_t* h = bytes + header;
    type = h[0];
    if (!IsBtreeType(type)) return FSDB_CORRUPT;
    const uint32_t head_size = IsInterior(type) ? 12 : 8;
    const uint32_t count = bytes::Be16(h + 3);
    uint32_t content = bytes::Be16(h + 5);
    if (content == 0) content = 65536;
    const uint32_t pointers = header + head_size;
    if (pointers + 2 * count > usable || content > usable || bytes::Be16(h + 1) > usable) return FSDB_CORRUPT;
    right = IsInterior(type) ? bytes::Be32(h + 8) : 0;
    const uint8_t* end = bytes + usable;
    cells.clear();
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = bytes::Be16(bytes + pointers + 2 * i);
      if (at < pointers + 2 * count || at >= usable) return FSDB_CORRUPT;
      const uint8_t* p = bytes + at;
      Cell c;
      c.offset = at;
      if (IsInterior(type)) {
        if (p + 4 > end) return FSDB_CORRUPT;
        c.child = bytes::Be32(p);
        p += 4;
      }
      if (type != kTableInterior) {
        const uint32_t n = Varint(p, end, &c.payload);
        if (n == 0) return FSDB_CORRUPT;
        p += n;
        c.has_payload = true;
      }
      if (type == kTableInterior || type == kTableLeaf) {
        uint64_t rowid = 0;
        const uint32_t n = Varint(p, end, &rowid);
        if (n == 0) return FSDB_CORRUPT;
        p += n;
      }
      if (c.has_payload) {
        c.local = LocalSize(type, c.payload, usable);
        c.data = p;
        if (p + c.local > end) return FSDB_CORRUPT;
        if (c.local < c.payload) {
          if (p + c.local + 4 > end) return FSDB_CORRUPT;
          c.overflow = bytes::Be32(p + c.local);
        }
        p += c.local + (c.local < c.payload ? 4 : 0);
      }
      c.size = static_cast<uint32_t>(p - (bytes + at));
      cells.push_back(c);
    }
    return 0;
  }
};

// The whole payload of a cell, its overflow chain followed; the pages of the chain in *chain.
int Gather(const Cell& c, uint32_t pages, uint32_t usable, std::vector<uint8_t>* out,
           std::vector<uint32_t>* chain) {
  out->assign(c.data, c.data + c.local);
  uint32_t next = c.overflow;
  uint8_t page[kPage];
  while (out->size() < c.payload) {
    if (next < 2 || next > pages || chain->size() > pages) return FSDB_CORRUPT;
    if (ReadPage(next, page) != Read::kOk) return FSDB_IOERR;
    chain->push_back(next);
    const uint64_t want = c.payload - out->size();
    const uint32_t take = want < usable - 4 ? static_cast<uint32_t>(want) : usable - 4;
    out->insert(out->end(), page + 4, page + 4 + take);
    next = bytes::Be32(page);
  }
  return 0;
}

// A cell's bytes given back to its page: a freeblock (next offset, size) in offset order, or,
// below the four bytes a freeblock needs, fragmented bytes.
void ReleaseSpace(uint8_t* page, uint32_t header, uint32_t offset, uint32_t size) {
  uint8_t* h = page + header;
  if (size < 4) {
    h[7] = static_cast<uint8_t>(h[7] + size);
    return;
  }
  uint8_t* link = h + 1;  // the slot holding the offset of the next freeblock
  while (bytes::Be16(link) != 0 && bytes::Be16(link) < offset) link = page + bytes::Be16(link);
  bytes::PutBe16(page + offset, bytes::Be16(link));
  bytes::PutBe16(page + offset + 2, size);
  bytes::PutBe16(link, offset);
}

// The parent's reference to `child` goes: its cell, or, for the right-most child, the last
// cell's child takes its place. A parent left without cells keeps its right-most child.
bool Unlink(uint32_t parent, uint32_t child, uint32_t usable) {
  Page p;
  p.pgno = parent;
  if (ReadPage(parent, p.bytes) != Read::kOk || p.Parse(usable) != 0) return false;
  uint8_t* h = p.bytes + p.header;
  const uint32_t pointers = p.header + 12;
  uint32_t count = bytes::Be16(h + 3);
  int remove = -1;
  for (uint32_t i = 0; i < count; ++i) {
    if (p.cells[i].child == child) remove = static_cast<int>(i);
  }
  if (remove < 0 && p.right == child && count > 0) {
    remove = static_cast<int>(count - 1);
    bytes::PutBe32(h + 8, p.cells[count - 1].child);
  }
  if (remove < 0) return false;
  ReleaseSpace(p.bytes, p.header, p.cells[remove].offset, p.cells[remove].size);
  std::memmove(p.bytes + pointers + 2 * remove, p.bytes + pointers + 2 * (remove + 1),
               2 * (count - remove - 1));
  --count;
  bytes::PutBe16(h + 3, count);
  bytes::PutBe16(p.bytes + pointers + 2 * count, 0);
  return WritePage(parent, p.bytes);
}

// A damaged page's content erased; a root becomes an empty leaf of its kind.
void Erase(uint32_t pgno, uint8_t type, bool root) {
  uint8_t page[kPage] = {};
  if (pgno == 1) {
    if (ReadPage(1, page) != Read::kOk) return;
    std::memset(page + 100, 0, kPage - 100);
  }
  if (root) {
    const uint32_t h = pgno == 1 ? 100 : 0;
    page[h] = type == kIndexInterior || type == kIndexLeaf ? kIndexLeaf : kTableLeaf;
    bytes::PutBe16(page + h + 5, Usable() == 65536 ? 0 : Usable());
  }
  WritePage(pgno, page);
}

// Hands `pgno` to the free list: a leaf of the first trunk while it has room, else a new
// trunk in front. Room is kept as SQLite writes it (usable / 4 - 8 leaves).
bool FreePage(uint32_t pgno, uint32_t usable) {
  uint8_t first[kPage];
  if (ReadPage(1, first) != Read::kOk) return false;
  const uint32_t trunk = bytes::Be32(first + 32);
  uint8_t page[kPage] = {};
  bool done = false;
  if (trunk != 0 && trunk != pgno) {
    uint8_t t[kPage];
    if (ReadPage(trunk, t) == Read::kOk) {
      const uint32_t n = bytes::Be32(t + 4);
      if (n < usable / 4 - 8) {
        bytes::PutBe32(t + 8 + 4 * n, pgno);
        bytes::PutBe32(t + 4, n + 1);
        done = WritePage(trunk, t) && WritePage(pgno, page);
      }
    }
  }
  if (!done) {
    bytes::PutBe32(page, trunk);
    if (!WritePage(pgno, page)) return false;
    bytes::PutBe32(first + 32, pgno);
  }
  bytes::PutBe32(first + 36, bytes::Be32(first + 36) + 1);
  BumpChangeCounter(first);
  return WritePage(1, first);
}

struct Pending {
  uint32_t pgno;
  uint32_t parent;
};

}  // namespace

void fsdbBtreePgListPush(PGList** list, uint32_t pgno) {
  if (pgno == 0) return;
  auto* node = static_cast<PGList*>(sqlite3_malloc(sizeof(PGList)));
  if (node == nullptr) return;
  node->pgno = pgno;
  node->next = *list;
  *list = node;
}

uint32_t fsdbBtreePgListPop(PGList** list) {
  PGList* node = *list;
  if (node == nullptr) return 0;
  const uint32_t pgno = node->pgno;
  *list = node->next;
  sqlite3_free(node);
  return pgno;
}

void fsdbBtreePgListDelete(PGList** list) {
  while (*list != nullptr) fsdbBtreePgListPop(list);
}

int fsdbBtreeCheckPayload(const uint8_t* data, uint32_t size) {
  const uint8_t* end = data + size;
  uint64_t header = 0;
  const uint32_t n = Varint(data, end, &header);
  if (n == 0 || header < n || header > size) return FSDB_CORRUPT;
  uint64_t body = 0;
  for (const uint8_t* p = data + n; p < data + header;) {
    uint64_t type = 0;
    const uint32_t used = Varint(p, data + header, &type);
    if (used == 0 || type == 10 || type == 11) return FSDB_CORRUPT;
    body += SerialSize(type);
    p += used;
  }
  return header + body == size ? 0 : FSDB_CORRUPT;
}

int fsdbSchemaRoots(FSDB_Fsdb db, std::vector<uint32_t>* roots) {
  Flush(db);
  roots->clear();
  const uint32_t pages = PageCount();
  if (pages == 0) return 2;
  const uint32_t usable = Usable();
  roots->push_back(1);
  std::vector<uint32_t> stack = {1};
  std::set<uint32_t> seen;
  while (!stack.empty()) {
    Page p;
    p.pgno = stack.back();
    stack.pop_back();
    if (!seen.insert(p.pgno).second || p.pgno > pages) continue;
    if (ReadPage(p.pgno, p.bytes) != Read::kOk) return FSDB_IOERR;
    if (p.Parse(usable) != 0) return FSDB_CORRUPT;
    for (const Cell& c : p.cells) {
      if (c.child != 0) stack.push_back(c.child);
      if (p.type != kTableLeaf) continue;
      std::vector<uint8_t> record;
      std::vector<uint32_t> chain;
      if (Gather(c, pages, usable, &record, &chain) != 0 ||
          fsdbBtreeCheckPayload(record.data(), static_cast<uint32_t>(record.size())) != 0) {
        return FSDB_CORRUPT;
      }
      // Columns type, name, tbl_name, rootpage, sql: the fourth is the root, an integer.
      const uint8_t* end = record.data() + record.size();
      uint64_t header = 0;
      const uint8_t* q = record.data() + Varint(record.data(), end, &header);
      uint64_t types[4] = {};
      for (int i = 0; i < 4 && q < record.data() + header; ++i) q += Varint(q, end, &types[i]);
      uint64_t at = header;
      for (int i = 0; i < 3; ++i) at += SerialSize(types[i]);
      const uint64_t t = types[3];
      if (t < 1 || t > 6 || at + SerialSize(t) > record.size()) continue;  // views, triggers
      uint64_t root = 0;
      for (uint64_t i = 0; i < SerialSize(t); ++i) root = root << 8 | record[at + i];
      if (root != 0) roots->push_back(static_cast<uint32_t>(root));
    }
    if (p.right != 0) stack.push_back(p.right);
  }
  return 0;
}

int fileBtreeCheckIntegrity(FSDB_Fsdb db, const uint32_t* roots, int count) {
  Flush(db);
  const uint32_t pages = PageCount();
  if (pages == 0) return 2;
  const uint32_t usable = Usable();
  int last = 0;
  bool changed = false;
  for (int r = 0; r < count && last != FSDB_CRACKED; ++r) {
    if (roots[r] == 0) continue;
    std::vector<Pending> stack = {{roots[r], 0}};
    std::set<uint32_t> seen;
    while (!stack.empty()) {
      const Pending next = stack.back();
      stack.pop_back();
      if (!seen.insert(next.pgno).second) continue;
      Page p;
      p.pgno = next.pgno;
      if (ReadPage(p.pgno, p.bytes) != Read::kOk) {
        last = FSDB_IOERR;
        continue;
      }
      int rc = p.Parse(usable);
      std::vector<uint32_t> children;
      for (size_t i = 0; rc == 0 && i < p.cells.size(); ++i) {
        const Cell& c = p.cells[i];
        if (c.child != 0) children.push_back(c.child);
        if (!c.has_payload) continue;
        std::vector<uint8_t> record;
        std::vector<uint32_t> chain;
        rc = Gather(c, pages, usable, &record, &chain);
        if (rc == 0) rc = fsdbBtreeCheckPayload(record.data(), static_cast<uint32_t>(record.size()));
      }
      if (rc == 0 && IsInterior(p.type)) children.push_back(p.right);
      for (uint32_t child : children) {
        if (rc != 0) break;
        if (child == 1) rc = FSDB_CRACKED;
        else if (child == 0 || child > pages) rc = FSDB_CORRUPT;
      }
      if (rc == FSDB_IOERR) {
        last = rc;
        continue;
      }
      if (rc != 0) {
        last = rc;
        const bool root = next.parent == 0;
        if (!root) Unlink(next.parent, next.pgno, usable);
        Erase(next.pgno, p.bytes[p.pgno == 1 ? 100 : 0], root);
        changed = true;
        if (rc == FSDB_CRACKED) break;
        continue;
      }
      for (uint32_t child : children) stack.push_back({child, next.pgno});
    }
  }
  if (changed) {
    uint8_t first[kPage];
    if (ReadPage(1, first) == Read::kOk) {
      BumpChangeCounter(first);
      WritePage(1, first);
    }
  }
  return last;
}

int fileBtreeFixOrphanPages(FSDB_Fsdb db, int dbIndex, const uint32_t* roots, int count) {
  Flush(db);
  if (dbIndex != 0) return 2;
  const uint32_t pages = PageCount();
  if (pages == 0) return 2;
  const uint32_t usable = Usable();
  std::vector<bool> marked(pages + 1, false);
  marked[1] = true;
  uint8_t first[kPage];
  if (ReadPage(1, first) != Read::kOk) return 1;
  // The free list: each trunk and the leaves it lists, no more than the count page 1 gives.
  uint32_t free_left = bytes::Be32(first + 36);
  for (uint32_t trunk = bytes::Be32(first + 32); trunk >= 2 && trunk <= pages && !marked[trunk] && free_left > 0;) {
    marked[trunk] = true;
    --free_left;
    uint8_t t[kPage];
    if (ReadPage(trunk, t) != Read::kOk) break;
    const uint32_t n = bytes::Be32(t + 4);
    for (uint32_t i = 0; i < n && i < usable / 4 - 2 && free_left > 0; ++i) {
      const uint32_t leaf = bytes::Be32(t + 8 + 4 * i);
      if (leaf >= 2 && leaf <= pages) marked[leaf] = true;
      --free_left;
    }
    trunk = bytes::Be32(t);
  }
  // The trees, with their overflow chains. A page reached twice, out of range or unreadable
  // is passed over, and the walk goes on with the rest of its tree: ending the walk there
  // would free pages the tree still holds.
  for (int r = 0; r < count; ++r) {
    PGList* list = nullptr;
    fsdbBtreePgListPush(&list, roots[r]);
    while (uint32_t pgno = fsdbBtreePgListPop(&list)) {
      if (pgno > pages || marked[pgno]) continue;
      Page p;
      p.pgno = pgno;
      if (ReadPage(pgno, p.bytes) != Read::kOk || p.Parse(usable) != 0) continue;
      marked[pgno] = true;
      for (const Cell& c : p.cells) {
        fsdbBtreePgListPush(&list, c.child);
        if (!c.has_payload || c.local >= c.payload) continue;
        std::vector<uint8_t> record;
        std::vector<uint32_t> chain;
        Gather(c, pages, usable, &record, &chain);
        for (uint32_t o : chain) marked[o] = true;
      }
      fsdbBtreePgListPush(&list, p.right);
    }
    fsdbBtreePgListDelete(&list);
  }
  for (uint32_t pgno = 2; pgno <= pages; ++pgno) {
    if (!marked[pgno]) FreePage(pgno, usable);
  }
  return 0;
}
