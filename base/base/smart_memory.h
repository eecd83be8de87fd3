// Memory protection and cache control: the kernel regions the system runs in, and direct work
// on the translation tables for what the regions cannot express per page (access rights of the
// paged window and the page pools, cache bits of shared buffers, faulted sections).
//
// The kernel's module extension builds the tables when a region is attached: the level-1 table
// at KTT_Level_1 (one word per 1 MB section) and the coarse level-2 tables after it (one word
// per 4 KB page). Everything below that edits single pages assumes coarse tables of small
// pages, which is what the regions are built of.

#pragma once

#include <list>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The access-permission pattern of a small page, the same in all four sub-pages (bits 11..4 of
// its level-2 entry): none, read-only for unprivileged code, read and write.
enum AccessType : UINT16 {
  A_NO_ACCESS = 0,
  A_READ = 2720,        // 0xAA0
  A_READ_WRITE = 4080,  // 0xFF0
};

// Kernel region options (NU_MEM_ bits) the protection map uses.
constexpr UNSIGNED kRegionUncachedCode = 0xC7;  // read, write, execute, no caching
constexpr UNSIGNED kRegionUncached = 0xC3;      // read, write, no caching
constexpr UNSIGNED kRegionCached = 3;           // read, write, cached

constexpr UINT32 KTT_Level_1 = KTT_LEVEL_1;
constexpr UINT32 KTT_Level_2 = KTT_LEVEL_2;

class CSmartMemory {
 public:
  CSmartMemory() = default;
  CSmartMemory(const CSmartMemory&) = delete;
  CSmartMemory& operator=(const CSmartMemory&) = delete;

  void Init();
  STATUS Protect(UINT32 start, UINT32 size, UNSIGNED options);

  static UINT32* GetPagePtr(UINT32 address);
  void ChangeProtection(UINT32 start, UINT32 size, AccessType access);
  void ChangeCBFlag(UINT32 start, UINT32 size, bool cacheable, bool bufferable);
  void SetFaultSection(UINT32 start, UINT32 size);

  static void FlushTLB();
  static void FlushCache926();
  static void FlushDCache926();
  static void FlushICache926();

  void DumpL1(UINT32 first_section, UINT32 count);
  void DumpL2(UINT32 level2_table, UINT32 section_base);

  std::list<NU_MEMORY_REGION*> m_lRegions;
  static UINT32 m_Counter;  // names the next region "MEM" + this character
};

extern CSmartMemory TheSmartMemory;

// The fixed protection map of the board, applied once at start-up.
void SetProtection();
