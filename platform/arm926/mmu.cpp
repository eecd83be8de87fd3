// The MMU model: translation of the paged window through the firmware's tables, host
// protections from access permissions, and host faults turned into data aborts.

#include "platform/arm926/mmu.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cpuid.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/arm926/cpu.h"
#include "platform/port/sdram.h"
#include "platform/port/lowmem.h"

// Shared with the trampoline at the end of this file.
extern "C" {
void arm926_abort_trampoline();
void arm926_deliver_abort(uint64_t address, uint64_t status, uint64_t pc);
uint64_t arm926_xsave_bytes = 0;  // the XSAVE area's size, a multiple of 64
uint64_t arm926_xsave_mask = 0;   // the state components it saves
}

namespace arm926 {
namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kWindowBase = port::kPagedWindowBase;
constexpr uint32_t kWindowSize = port::kPagedWindowSize;
constexpr uint32_t kWindowPages = kWindowSize / kPage;
// The kernel keeps its tables here; a table base register still at 0 means these.
constexpr uint32_t kDefaultTableBase = 0x04800000;

// Fault status codes of the ARM926's data fault status register.
constexpr uint32_t kTranslationSection = 5;
constexpr uint32_t kTranslationPage = 7;
constexpr uint32_t kExternalSection = 8;
constexpr uint32_t kDomainSection = 9;
constexpr uint32_t kExternalPage = 10;
constexpr uint32_t kPermissionSection = 13;
constexpr uint32_t kExternalSecondLevel = 14;
constexpr uint32_t kPermissionPage = 15;

constexpr uint32_t kControlSystem = 1u << 8;  // S: AP 0 reads for privileged code
constexpr uint32_t kControlRom = 1u << 9;     // R: AP 0 reads for everyone

enum Rights : uint8_t { kNone = 0, kRead = 1, kReadWrite = 2 };

int host_prot(Rights r) {
  return r == kReadWrite ? PROT_READ | PROT_WRITE : r == kRead ? PROT_READ : PROT_NONE;
}

// ---- Walking the tables ----

// A descriptor, or the fault status the walk ends in.
struct Walk {
  uint32_t status = 0;  // 0: found
  uint8_t domain = 0;
  bool section = false;
  uint8_t ap = 0;
  uint32_t frame = 0;
};

// The walk reads the tables as the MMU does, past any host protection the core's view of them
// carries (the tables guard themselves from user code).
bool read_word(uint32_t phys, uint32_t* out) {
  const uint8_t* p = dm340::sdram_bus_ptr(phys, 4);
  if (!p) return false;
  std::memcpy(out, p, 4);
  return true;
}

bool translating() { return (cp15_read(Cp15Reg::kControl) & kControlMmu) != 0; }

uint32_t table_base() {
  const uint32_t base = cp15_read(Cp15Reg::kTranslationTableBase) & 0xFFFFC000u;
  return base != 0 ? base : kDefaultTableBase;
}

// The raw entries a walk reads for one address: the first-level entry and, below a coarse
// one, the second-level entry.
struct Entries {
  bool l1_read = false;
  uint32_t l1 = 0;
  bool l2_read = false;
  uint32_t l2 = 0;
  bool operator==(const Entries&) const = default;
};

Entries read_entries(uint32_t va, bool l1_read, uint32_t l1) {
  Entries e;
  e.l1_read = l1_read;
  e.l1 = l1;
  if (l1_read && (l1 & 3) == 1)
    e.l2_read = read_word((l1 & 0xFFFFFC00u) + ((va >> 12) & 0xFF) * 4, &e.l2);
  return e;
}

Walk decode(uint32_t va, const Entries& e) {
  Walk w;
  if (!e.l1_read) {
    w.status = 12;  // external abort on the first-level fetch
    return w;
  }
  w.domain = (e.l1 >> 5) & 0xF;
  switch (e.l1 & 3) {
    case 2:  // section
      w.section = true;
      w.ap = static_cast<uint8_t>(((e.l1 >> 10) & 3) * 0x55);
      w.frame = (e.l1 & 0xFFF00000u) | (va & 0x000FF000u);
      return w;
    case 1:  // coarse table of 256 entries
      if (!e.l2_read) {
        w.status = kExternalSecondLevel;
        return w;
      }
      switch (e.l2 & 3) {
        case 2:  // small page
          w.ap = static_cast<uint8_t>((e.l2 >> 4) & 0xFF);
          w.frame = e.l2 & 0xFFFFF000u;
          return w;
        case 1:  // large page: 64 KB, one AP per 16 KB
          w.ap = static_cast<uint8_t>(((e.l2 >> (4 + 2 * ((va >> 14) & 3))) & 3) * 0x55);
          w.frame = (e.l2 & 0xFFFF0000u) | (va & 0x0000F000u);
          return w;
        default:  // fault, or a tiny page, which a coarse table cannot hold
          w.status = kTranslationPage;
          return w;
      }
    default:  // fault; fine tables are not used by this system and are treated as absent
      w.status = kTranslationSection;
      return w;
  }
}

Walk walk(uint32_t va) {
  if (!translating()) {
    // Without translation the window's addresses are physical ones, and no RAM answers there.
    Walk w;
    w.status = kExternalSection;
    return w;
  }
  uint32_t l1 = 0;
  const bool l1_read = read_word(table_base() + (va >> 20) * 4, &l1);
  return decode(va, read_entries(va, l1_read, l1));
}

// ---- The TLB ----

// One window page as the TLB holds it: the descriptor the last walk found, and what the host
// mapping of the page currently is.
struct PageState {
  bool valid = false;      // a descriptor is cached
  bool section = false;    // it came from a section entry
  uint8_t domain = 0;
  uint8_t ap = 0;          // AP3..AP0, two bits each (a section repeats its one AP)
  uint32_t frame = 0;      // physical address of the 4 KB frame
  uint32_t alias = 0;      // frame the host page aliases now, 0 for none
  Rights granted = kNone;  // host protection now
  uint8_t key = 0;         // host protection key of the host page (0: none)
  bool elevated = false;   // granted more than user code may have (on g_elevated)
  bool known = false;      // `entries` are what the last walk of the tables read
  Entries entries;
};

PageState g_pages[kWindowPages];

// What each of the window's sections read at the last walk, so that a maintenance operation
// after which a whole section is unchanged costs one comparison of its table.
struct SectionState {
  bool known = false;
  bool l1_read = false;
  uint32_t l1 = 0;
  uint32_t l2[256] = {};  // the coarse table's entries, when the section is coarse
};
constexpr uint32_t kWindowSections = kWindowSize >> 20;
SectionState g_sections[kWindowSections];

// Pages whose host rights exceed what user code may do, granted to privileged code or through
// a manager domain at its first access: the pages to narrow when that code stops running.
uint32_t g_elevated[kWindowPages];
uint32_t g_elevated_count = 0;

bool g_attached = false;
int g_listener = 0;
struct sigaction g_previous {};
MmuCounters g_counters{};
// The instruction address of the abort being handled in the running context (nested aborts
// stack); the kernel keeps it with the context's other processor state while it is switched
// out, since an abort handler may sleep.
uint32_t g_abort_return = 0;
// The domain register and control register the host mappings were last made for.
uint32_t g_mapped_dacr = 0;
uint32_t g_mapped_control = 0;

// ---- Access permissions ----

Rights ap_rights(unsigned ap, bool privileged, uint32_t control) {
  switch (ap & 3) {
    case 0: {
      const bool s = control & kControlSystem, r = control & kControlRom;
      if (s && !r) return privileged ? kRead : kNone;
      if (r && !s) return kRead;
      return kNone;
    }
    case 1: return privileged ? kReadWrite : kNone;
    case 2: return privileged ? kReadWrite : kRead;
    default: return kReadWrite;
  }
}

// 0 no access, 1 client (permissions checked), 3 manager (not checked); 2 is reserved and
// treated as no access.
unsigned domain_mode(unsigned domain, uint32_t dacr) { return (dacr >> (2 * domain)) & 3; }
bool domain_open(unsigned domain, uint32_t dacr) {
  const unsigned m = domain_mode(domain, dacr);
  return m == 1 || m == 3;
}

// What the running code may do in one 1 KB sub-page of a cached page.
Rights subpage_rights(const PageState& p, unsigned subpage, bool privileged, uint32_t dacr,
                      uint32_t control) {
  switch (domain_mode(p.domain, dacr)) {
    case 3: return kReadWrite;
    case 1: return ap_rights(p.ap >> (2 * subpage), privileged, control);
    default: return kNone;
  }
}

// What user code of a client domain may do in the whole page: what every page is mapped with.
// The narrowest of the four sub-pages counts; an access that a wider sub-page allows is
// granted at its first fault (and the narrower sub-pages of that page then go unchecked until
// the rights are narrowed again).
Rights base_rights(const PageState& p, uint32_t dacr, uint32_t control) {
  if (!domain_open(p.domain, dacr)) return kNone;
  Rights r = kReadWrite;
  for (unsigned s = 0; s < 4; ++s) {
    const Rights sr = ap_rights(p.ap >> (2 * s), false, control);
    if (sr < r) r = sr;
  }
  return r;
}

// ---- Protection keys ----
//
// Where the host has protection keys, a page whose four sub-pages share one access permission
// carries a key of its class (its domain and that permission) and is mapped readable and
// writable; what the running code may do there is then the key's rights in the thread's
// protection key register, which the model rewrites whenever the privilege, the domain register
// or the control register changes. Entering a privileged mode, interrupt code's manager domains
// and the way back cost a register write, not a fault and two protection changes per page.
// Pages of mixed sub-pages, classes beyond the host's keys and hosts without keys go the way
// described above (rights granted lazily and withdrawn).

constexpr int kMaxKeys = 15;
bool g_keys = false;                 // the host has keys and the model uses them
int g_key_pool[kMaxKeys];            // keys allocated at attach
int g_key_pool_count = 0;
int g_key_used = 0;                  // how many of them serve a class
uint8_t g_key_class[kMaxKeys];       // domain << 2 | permission of each key in use
uint8_t g_class_key[64];             // the key of each class, 0 for none yet
uint32_t g_pkru_offset = 0;          // the register's place in a standard XSAVE area

uint32_t read_pkru() {
  uint32_t eax, edx;
  asm volatile(".byte 0x0f, 0x01, 0xee" : "=a"(eax), "=d"(edx) : "c"(0));
  return eax;
}

void write_pkru(uint32_t value) {
  asm volatile(".byte 0x0f, 0x01, 0xef" : : "a"(value), "c"(0), "d"(0) : "memory");
}

void probe_keys() {
  unsigned a, b, c, d;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(c & (1u << 4))) return;  // OSPKE
  __cpuid_count(0xD, 9, a, b, c, d);
  if (a < 4 || b < 576) return;
  g_pkru_offset = b;
  while (g_key_pool_count < kMaxKeys) {
    const int key = pkey_alloc(0, 0);
    if (key <= 0) break;
    g_key_pool[g_key_pool_count++] = key;
  }
  g_keys = g_key_pool_count > 0;
}

void release_keys() {
  for (int i = 0; i < g_key_pool_count; ++i) pkey_free(g_key_pool[i]);
  g_key_pool_count = 0;
  g_key_used = 0;
  std::memset(g_class_key, 0, sizeof g_class_key);
  g_keys = false;
}

// The key of a cached page's class, 0 when it has none (mixed sub-pages, no key left).
uint8_t page_key(const PageState& p) {
  if (!g_keys || !p.valid) return 0;
  const unsigned ap = p.ap & 3;
  if (p.ap != ap * 0x55) return 0;
  const unsigned cls = (p.domain & 0xF) << 2 | ap;
  if (g_class_key[cls] == 0 && g_key_used < g_key_pool_count) {
    g_key_class[g_key_used] = static_cast<uint8_t>(cls);
    g_class_key[cls] = static_cast<uint8_t>(g_key_pool[g_key_used++]);
  }
  return g_class_key[cls];
}

// The register value that gives each class what the running code may do in it, the bits of
// keys the model does not use kept as in `base`.
uint32_t pkru_now(uint32_t base) {
  const bool privileged = arm926::privileged();
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  uint32_t ours = 0, value = 0;
  for (int i = 0; i < g_key_used; ++i) {
    const unsigned domain = g_key_class[i] >> 2, ap = g_key_class[i] & 3;
    Rights r = kNone;
    switch (domain_mode(domain, dacr)) {
      case 3: r = kReadWrite; break;
      case 1: r = ap_rights(ap, privileged, control); break;
      default: break;
    }
    const unsigned shift = 2 * static_cast<unsigned>(g_key_pool[i]);
    ours |= 3u << shift;
    if (r == kNone) value |= 1u << shift;       // access disabled
    else if (r == kRead) value |= 2u << shift;  // write disabled
  }
  return (base & ~ours) | value;
}

void apply_keys() {
  if (g_key_used == 0) return;
  const uint32_t was = read_pkru();
  const uint32_t value = pkru_now(was);
  if (value != was) write_pkru(value);
}

// The register as the interrupted code gets it back when the fault handler returns (the host
// restores it from the signal frame): what the running code may do now.
void set_frame_pkru(ucontext_t* uc) {
  auto* area = reinterpret_cast<uint8_t*>(uc->uc_mcontext.fpregs);
  if (area == nullptr || g_key_used == 0) return;
  uint32_t magic = 0, size = 0;
  uint64_t features = 0, present = 0;
  std::memcpy(&magic, area + 464, 4);  // the software bytes at the end of the legacy area
  std::memcpy(&features, area + 472, 8);
  std::memcpy(&size, area + 480, 4);
  if (magic != 0x46505853u || !(features & (1u << 9)) || g_pkru_offset + 4 > size) return;
  std::memcpy(&present, area + 512, 8);
  uint32_t was = 0;  // a component absent from the area is in its initial state, 0
  if (present & (1u << 9)) std::memcpy(&was, area + g_pkru_offset, 4);
  const uint32_t value = pkru_now(was);
  std::memcpy(area + g_pkru_offset, &value, 4);
  present |= 1u << 9;
  std::memcpy(area + 512, &present, 8);
}

// ---- Host mappings ----

[[noreturn]] void host_failure(const char* what, uint32_t va) {
  // Async-signal-safe: this may run inside the fault handler.
  char line[128];
  const int n = std::snprintf(line, sizeof line, "arm926 mmu: %s at 0x%08X failed (errno %d)\n",
                              what, va, errno);
  if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
  std::abort();
}

void* host_address(uint32_t index) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(kWindowBase + index * kPage));
}

// Sets the host protection of a page and its key.
bool protect(void* at, Rights rights, uint8_t key) {
  if (g_keys) return pkey_mprotect(at, kPage, host_prot(rights), key) == 0;
  return mprotect(at, kPage, host_prot(rights)) == 0;
}

// Makes the host page show `frame` (0: nothing) with `rights` under `key`.
void set_mapping(uint32_t index, uint32_t frame, Rights rights, uint8_t key = 0) {
  PageState& p = g_pages[index];
  void* at = host_address(index);
  if (frame == 0) {
    rights = kNone;
    key = p.key;
  }
  if (frame != 0 && frame != p.alias) {
    // Populated at once: a page is mapped because it is in use (most often the access that
    // faulted is about to be made again), and filling the entry here costs far less than the
    // host fault the first access would take otherwise.
    void* got = mmap(at, kPage, host_prot(rights), MAP_SHARED | MAP_FIXED | MAP_POPULATE,
                     dm340::sdram_fd(),
                     static_cast<off_t>(dm340::sdram_offset(frame)));
    if (got != at) host_failure("aliasing a frame", kWindowBase + index * kPage);
    if (key != 0 && !protect(at, rights, key)) host_failure("keying a page", kWindowBase + index * kPage);
    p.alias = frame;
    p.granted = rights;
    p.key = key;
    ++g_counters.maps;
    return;
  }
  if (rights == p.granted && key == p.key) return;
  if (!protect(at, rights, key)) host_failure("protecting a page", kWindowBase + index * kPage);
  p.granted = rights;
  p.key = key;
}

bool frame_in_ram(uint32_t frame) { return dm340::sdram_contains(frame, kPage); }

void remember(PageState& p, const Walk& w) {
  p.valid = w.status == 0;
  p.section = w.section;
  p.domain = w.domain;
  p.ap = w.ap;
  p.frame = w.frame;
}

// Maps a cached page with the rights of user code; whatever it had beyond them is gone.
void map_base(uint32_t index, uint32_t dacr, uint32_t control) {
  PageState& p = g_pages[index];
  p.elevated = false;
  if (p.valid && frame_in_ram(p.frame)) {
    // A page of a keyed class is open to the host; the key gives the running code its rights.
    const uint8_t key = page_key(p);
    set_mapping(index, p.frame, key != 0 ? kReadWrite : base_rights(p, dacr, control), key);
  } else {
    set_mapping(index, 0, kNone);
  }
}

// Follows the tables for pages [first, first + count): what changed is cached and mapped anew.
// Every page-in invalidates the whole TLB, so the common case, a section that reads as before,
// costs one comparison of its table.
void sync_pages(uint32_t first, uint32_t count, bool forget) {
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  if (count == kWindowPages) {
    // A whole invalidation drops what was granted on demand as well; it comes back at the
    // next access that needs it.
    for (uint32_t k = 0; k < g_elevated_count; ++k)
      if (g_pages[g_elevated[k]].elevated) map_base(g_elevated[k], dacr, control);
    g_elevated_count = 0;
  }
  const bool same_rights = !forget && dacr == g_mapped_dacr && control == g_mapped_control;
  const bool on = translating();
  const uint32_t base = table_base();
  uint32_t section = UINT32_MAX;
  Entries e;
  const uint32_t* l2_table = nullptr;
  for (uint32_t i = first; i < first + count; ++i) {
    PageState& p = g_pages[i];
    const uint32_t va = kWindowBase + i * kPage;
    if (!on) {
      p.known = false;
      remember(p, walk(va));
    } else {
      if ((va >> 20) != section) {
        section = va >> 20;
        e = Entries{};
        e.l1_read = read_word(base + section * 4, &e.l1);
        l2_table = nullptr;
        if (e.l1_read && (e.l1 & 3) == 1) {
          l2_table = reinterpret_cast<const uint32_t*>(
              dm340::sdram_bus_ptr(e.l1 & 0xFFFFFC00u, 1024));
          e.l2_read = l2_table != nullptr;
        }
        // The section's record is kept only by walks that cover all of it.
        SectionState& sec = g_sections[(va - kWindowBase) >> 20];
        const bool whole = (i & 255) == 0 && i + 256 <= first + count;
        const bool same = sec.known && sec.l1_read == e.l1_read && sec.l1 == e.l1 &&
                          (!l2_table || std::memcmp(sec.l2, l2_table, sizeof sec.l2) == 0);
        sec.known = whole;
        sec.l1_read = e.l1_read;
        sec.l1 = e.l1;
        if (l2_table) std::memcpy(sec.l2, l2_table, sizeof sec.l2);
        if (whole && same && same_rights) {
          i += 255;
          continue;
        }
      }
      if (l2_table) e.l2 = l2_table[(va >> 12) & 0xFF];
      const bool changed = forget || !p.known || !(e == p.entries);
      if (!changed && same_rights) continue;
      if (changed) {
        p.entries = e;
        p.known = true;
        remember(p, decode(va, e));
      }
    }
    map_base(i, dacr, control);
  }
  if (count == kWindowPages) {
    g_mapped_dacr = dacr;
    g_mapped_control = control;
  }
}

// What the running code may do in the whole of a page now: the least its four subpages give.
Rights rights_now(const PageState& p, bool privileged, uint32_t dacr, uint32_t control) {
  Rights now = kReadWrite;
  for (unsigned s = 0; s < 4; ++s) {
    const Rights sr = subpage_rights(p, s, privileged, dacr, control);
    if (sr < now) now = sr;
  }
  return now;
}

// The core no longer gives what it gave: every page granted more than user code may have is
// brought back to what the running code may have now, or to the user's rights.
void narrow_rights() {
  const bool privileged = arm926::privileged();
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  uint32_t kept = 0;
  for (uint32_t k = 0; k < g_elevated_count; ++k) {
    const uint32_t i = g_elevated[k];
    PageState& p = g_pages[i];
    if (!p.elevated) continue;
    const Rights now = rights_now(p, privileged, dacr, control);
    const Rights floor = base_rights(p, dacr, control);
    if (now <= floor) {
      map_base(i, dacr, control);
    } else {
      if (now < p.granted) set_mapping(i, p.alias, now, p.key);
      g_elevated[kept++] = i;
    }
  }
  g_elevated_count = kept;
}

// ---- Guarded memory outside the window ----
//
// SDRAM that the board names (the modem link's pipes, the translation tables) is host memory at
// its own addresses; its host protection follows what the tables give user code there, and
// what they give only to privileged code (or through a manager domain) is granted at the first
// access that needs it and withdrawn when that code stops running, as in the window. A page the
// tables do not map, or any page while translation is off, is left readable and writable: the
// guard only keeps user code out of what the system has mapped for itself.

constexpr uint32_t kMaxGuardSpans = 4;
constexpr uint32_t kMaxGuardPages = 1024;
constexpr uint32_t kMaxGuardSections = 8;

struct GuardSpan {
  uint32_t base;
  uint32_t pages;
  uint32_t first_page;     // index of its first page in g_guard
  uint32_t first_section;  // index of its first section in g_guard_sections
};

// What a guarded section read at the last look, so that an invalidation after which it reads
// the same costs one comparison of its table.
struct GuardSection {
  bool known = false;
  bool on = false;
  bool l1_read = false;
  uint32_t l1 = 0;
  bool coarse = false;
  uint32_t l2[256] = {};
};

GuardSpan g_spans[kMaxGuardSpans];
uint32_t g_span_count = 0;
PageState g_guard[kMaxGuardPages];
uint32_t g_guard_count = 0;
GuardSection g_guard_sections[kMaxGuardSections];
uint32_t g_guard_section_count = 0;
uint32_t g_guard_elevated[kMaxGuardPages];
uint32_t g_guard_elevated_count = 0;
uint32_t g_guard_dacr = 0;
uint32_t g_guard_control = 0;

bool guard_index(uint32_t va, uint32_t* index) {
  for (uint32_t s = 0; s < g_span_count; ++s) {
    const GuardSpan& span = g_spans[s];
    if (va - span.base < span.pages * kPage) {
      *index = span.first_page + (va - span.base) / kPage;
      return true;
    }
  }
  return false;
}

uint32_t guard_address(uint32_t index) {
  for (uint32_t s = 0; s < g_span_count; ++s) {
    const GuardSpan& span = g_spans[s];
    if (index - span.first_page < span.pages) return span.base + (index - span.first_page) * kPage;
  }
  return 0;
}

void guard_protect(uint32_t index, Rights rights, uint8_t key = 0) {
  PageState& p = g_guard[index];
  if (p.granted == rights && p.key == key) return;
  const uint32_t va = guard_address(index);
  if (!protect(reinterpret_cast<void*>(static_cast<uintptr_t>(va)), rights, key))
    host_failure("guarding a page", va);
  p.granted = rights;
  p.key = key;
}

Rights guard_floor(const PageState& p, uint32_t dacr, uint32_t control) {
  return p.valid ? base_rights(p, dacr, control) : kReadWrite;
}

// What user code may have in a guarded page, or for a keyed class the host's all.
void guard_base(uint32_t index, uint32_t dacr, uint32_t control) {
  PageState& p = g_guard[index];
  p.elevated = false;
  const uint8_t key = page_key(p);
  guard_protect(index, key != 0 ? kReadWrite : guard_floor(p, dacr, control), key);
}

// Reads the tables again for the guarded pages; `forget` ignores what the last look saw.
void sync_guards(bool forget) {
  if (g_span_count == 0) return;
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  const bool same_rights = !forget && dacr == g_guard_dacr && control == g_guard_control;
  const bool on = translating();
  const uint32_t base = table_base();
  for (uint32_t s = 0; s < g_span_count; ++s) {
    const GuardSpan& span = g_spans[s];
    uint32_t k = 0;
    while (k < span.pages) {
      const uint32_t va = span.base + k * kPage;
      const uint32_t end = std::min<uint32_t>(span.pages, k + (0x100000 - (va & 0xFFFFF)) / kPage);
      GuardSection& sec = g_guard_sections[span.first_section + ((va >> 20) - (span.base >> 20))];
      Entries e;
      if (on) e.l1_read = read_word(base + (va >> 20) * 4, &e.l1);
      const uint32_t* l2 = nullptr;
      if (e.l1_read && (e.l1 & 3) == 1)
        l2 = reinterpret_cast<const uint32_t*>(dm340::sdram_bus_ptr(e.l1 & 0xFFFFFC00u, 1024));
      const bool same = sec.known && sec.on == on && sec.l1_read == e.l1_read && sec.l1 == e.l1 &&
                        sec.coarse == (l2 != nullptr) &&
                        (!l2 || std::memcmp(sec.l2, l2, sizeof sec.l2) == 0);
      if (!same || !same_rights) {
        sec.known = true;
        sec.on = on;
        sec.l1_read = e.l1_read;
        sec.l1 = e.l1;
        sec.coarse = l2 != nullptr;
        if (l2) std::memcpy(sec.l2, l2, sizeof sec.l2);
        for (uint32_t j = k; j < end; ++j) {
          PageState& p = g_guard[span.first_page + j];
          const uint32_t pva = span.base + j * kPage;
          if (on) {
            Entries pe = e;
            if (l2) {
              pe.l2_read = true;
              pe.l2 = l2[(pva >> 12) & 0xFF];
            }
            remember(p, decode(pva, pe));
          } else {
            p.valid = false;
          }
          guard_base(span.first_page + j, dacr, control);
        }
      }
      k = end;
    }
  }
  g_guard_dacr = dacr;
  g_guard_control = control;
  // Pages looked at anew lost what was granted on demand: their entries leave the list.
  uint32_t kept = 0;
  for (uint32_t k = 0; k < g_guard_elevated_count; ++k)
    if (g_guard[g_guard_elevated[k]].elevated) g_guard_elevated[kept++] = g_guard_elevated[k];
  g_guard_elevated_count = kept;
}

void narrow_guards() {
  const bool privileged = arm926::privileged();
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  uint32_t kept = 0;
  for (uint32_t k = 0; k < g_guard_elevated_count; ++k) {
    const uint32_t i = g_guard_elevated[k];
    PageState& p = g_guard[i];
    if (!p.elevated) continue;
    const Rights floor = guard_floor(p, dacr, control);
    const Rights now = p.valid ? rights_now(p, privileged, dacr, control) : kReadWrite;
    if (now <= floor) {
      guard_base(i, dacr, control);
    } else {
      if (now < p.granted) guard_protect(i, now, p.key);
      g_guard_elevated[kept++] = i;
    }
  }
  g_guard_elevated_count = kept;
}

void on_cpu_event(const CpuEvent& e, void*) {
  switch (e.kind) {
    case CpuEvent::kMaintenance: {
      const auto op = static_cast<CacheOp>(e.what);
      const bool one_address = op == CacheOp::kInvalidateTlbEntry ||
                               op == CacheOp::kInvalidateDCacheLine ||
                               op == CacheOp::kCleanDCacheLine;
      if (!one_address)
        sync_pages(0, kWindowPages, false);
      else if (e.value - kWindowBase < kWindowSize)
        sync_pages((e.value - kWindowBase) / kPage, 1, false);
      sync_guards(false);
      break;
    }
    case CpuEvent::kRegisterWrite: {
      const auto reg = static_cast<Cp15Reg>(e.what);
      if (reg == Cp15Reg::kTranslationTableBase || reg == Cp15Reg::kControl) {
        sync_pages(0, kWindowPages, true);
        sync_guards(true);
      } else if (reg == Cp15Reg::kDomainAccess) {
        // A domain closed takes its pages from everyone; one that stops being a manager only
        // takes back what was granted on demand.
        bool closed = false;
        for (unsigned d = 0; d < 16; ++d)
          closed |= domain_open(d, g_mapped_dacr) && !domain_open(d, e.value);
        if (closed) {
          sync_pages(0, kWindowPages, true);
          sync_guards(true);
        } else {
          narrow_rights();
          narrow_guards();
        }
      }
      break;
    }
    case CpuEvent::kPrivilegeChange:
      if (e.what == 0) {  // rights grow lazily, at the first access
        narrow_rights();
        narrow_guards();
      }
      break;
  }
  apply_keys();
}

// ---- Faults ----

// Marks the status the trampoline passes on as an instruction fetch's: a prefetch abort.
constexpr uint64_t kPrefetchFlag = uint64_t{1} << 32;

// What a faulting access comes to: retry at once (the tables allow it), or an abort.
struct Decision {
  bool abort;
  uint32_t status;  // domain << 4 | fault status
};

Decision decide(uint32_t va, bool write) {
  const uint32_t index = (va - kWindowBase) / kPage;
  PageState& p = g_pages[index];
  const bool privileged = arm926::privileged();
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  if (!p.valid) {
    // A TLB miss: the walk the hardware would make now.
    const Walk w = walk(va);
    if (w.status != 0) return {true, static_cast<uint32_t>(w.domain) << 4 | w.status};
    remember(p, w);
    p.known = false;  // the next maintenance compares against a fresh walk
    g_sections[(va - kWindowBase) >> 20].known = false;
  }
  const uint32_t dom = static_cast<uint32_t>(p.domain) << 4;
  if (!domain_open(p.domain, dacr)) return {true, dom | (p.section ? kDomainSection : 11u)};
  const Rights r = subpage_rights(p, (va >> 10) & 3, privileged, dacr, control);
  if (r < (write ? kReadWrite : kRead))
    return {true, dom | (p.section ? kPermissionSection : kPermissionPage)};
  if (!frame_in_ram(p.frame)) return {true, dom | (p.section ? kExternalSection : kExternalPage)};
  ++g_counters.refills;
  if (const uint8_t key = page_key(p); key != 0) {
    // A mapping the TLB had not caught up with, or a key register that had not (the handler
    // hands the interrupted code the right one).
    set_mapping(index, p.frame, kReadWrite, key);
    return {false, 0};
  }
  // Allowed: a right granted on demand, or a mapping the TLB had not caught up with.
  const Rights floor = base_rights(p, dacr, control);
  const Rights grant = r > floor ? r : floor;
  set_mapping(index, p.frame, grant > p.granted ? grant : p.granted);
  if (p.granted > floor && !p.elevated) {
    if (g_elevated_count == kWindowPages) {
      // Entries of pages mapped anew since they were listed are stale: drop them.
      uint32_t kept = 0;
      for (uint32_t k = 0; k < g_elevated_count; ++k)
        if (g_pages[g_elevated[k]].elevated) g_elevated[kept++] = g_elevated[k];
      g_elevated_count = kept;
    }
    p.elevated = true;
    g_elevated[g_elevated_count++] = index;
  }
  return {false, 0};
}

// What the tables say of an access by the running code outside the window, from a fresh walk:
// whether it is refused, and with which status. `rights` gets what the running code may do in
// the whole page when the access is allowed.
Decision judge(uint32_t va, bool write, Rights* rights) {
  const Walk w = walk(va);
  if (w.status != 0) return {true, static_cast<uint32_t>(w.domain) << 4 | w.status};
  PageState p;
  remember(p, w);
  const uint32_t dacr = cp15_read(Cp15Reg::kDomainAccess);
  const uint32_t control = cp15_read(Cp15Reg::kControl);
  const uint32_t dom = static_cast<uint32_t>(p.domain) << 4;
  if (!domain_open(p.domain, dacr)) return {true, dom | (p.section ? kDomainSection : 11u)};
  const bool privileged = arm926::privileged();
  const Rights r = subpage_rights(p, (va >> 10) & 3, privileged, dacr, control);
  if (r < (write ? kReadWrite : kRead))
    return {true, dom | (p.section ? kPermissionSection : kPermissionPage)};
  *rights = std::max(r, rights_now(p, privileged, dacr, control));
  return {false, 0};
}

// A fault in a guarded page: refused by the tables, or a right granted on demand.
Decision decide_guard(uint32_t index, uint32_t va, bool write) {
  Rights rights = kNone;
  const Decision d = judge(va, write, &rights);
  if (d.abort) return d;
  PageState& p = g_guard[index];
  ++g_counters.refills;
  if (p.key != 0) return {false, 0};  // the key register had not caught up
  const Rights floor = guard_floor(p, cp15_read(Cp15Reg::kDomainAccess),
                                   cp15_read(Cp15Reg::kControl));
  // At least what the access needs: a sub-page wider than the rest of its page is granted the
  // same way as in the window.
  const Rights need = write ? kReadWrite : kRead;
  guard_protect(index, std::max({rights, need, p.granted}));
  if (p.granted > floor && !p.elevated) {
    p.elevated = true;
    g_guard_elevated[g_guard_elevated_count++] = index;
  }
  return {false, 0};
}

// The vector page and instruction fetches: the host can make neither access (page 0 is never
// mapped, and no firmware code is ARM code), so only a refusal is the firmware's to handle;
// what the tables allow is a fault of the host program. False then.
bool decide_unmappable(uint32_t va, bool write, Decision* d) {
  if (!translating()) return false;
  Rights rights = kNone;
  *d = judge(va, write, &rights);
  return d->abort;
}

void pass_on(int sig, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) {
      g_previous.sa_sigaction(sig, info, context);
      return;
    }
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
    return;
  }
  // Nobody else wants it: the access is made again and the default action ends the process.
  signal(SIGSEGV, SIG_DFL);
}

void on_segv(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const uintptr_t addr = reinterpret_cast<uintptr_t>(info->si_addr);
  auto* uc = static_cast<ucontext_t*>(context);
  greg_t* regs = uc->uc_mcontext.gregs;
  // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
  const bool write = (regs[REG_ERR] & 2) != 0;
  const bool fetch = (regs[REG_ERR] & 16) != 0;
  const auto va = static_cast<uint32_t>(addr);
  uint32_t index = 0;
  Decision d{false, 0};
  bool ours = g_attached && addr <= 0xFFFFFFFFu;
  if (ours) {
    if (fetch) ours = decide_unmappable(va, false, &d);
    else if (va - kWindowBase < kWindowSize) d = decide(va, write);
    else if (guard_index(va, &index)) d = decide_guard(index, va, write);
    else if (va < kPage) ours = decide_unmappable(va, write, &d);
    else ours = false;
  }
  if (!ours) {
    pass_on(sig, info, context);
    errno = saved_errno;
    return;
  }
  errno = saved_errno;
  if (!d.abort) {
    set_frame_pkru(uc);
    return;
  }
  ++g_counters.aborts;
  // The trampoline's four words go below everything this handler and the signal frame use,
  // which is also below the interrupted code's red zone; nothing is called after this.
  uintptr_t here;
  asm volatile("mov %%rsp, %0" : "=r"(here));
  auto* frame = reinterpret_cast<uint64_t*>((here - 1024) & ~uintptr_t{15});
  frame[0] = addr;
  frame[1] = d.status | (fetch ? kPrefetchFlag : 0);
  frame[2] = static_cast<uint64_t>(regs[REG_RSP]);
  frame[3] = static_cast<uint64_t>(regs[REG_RIP]);
  regs[REG_RSP] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(frame));
  regs[REG_RIP] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(&arm926_abort_trampoline));
}



void probe_xsave() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) {
    std::fprintf(stderr, "arm926 mmu: the host processor has no XSAVE; cannot take aborts\n");
    std::abort();
  }
  uint32_t lo, hi;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  // Tile data is left out: firmware code never uses AMX, and its state is large.
  // Nor is the protection key register: the model sets it for the mode the abort returns to.
  arm926_xsave_mask = ((uint64_t{hi} << 32) | lo) & ~uint64_t{0x60200};
  __cpuid_count(0xD, 0, a, b, c, d);
  arm926_xsave_bytes = (b + 63) & ~uint32_t{63};
}

}  // namespace

void mmu_attach() {
  if (g_attached) return;
  dm340::sdram_map();
  probe_xsave();
  probe_keys();
  struct sigaction sa {};
  sa.sa_sigaction = on_segv;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, &g_previous);
  g_listener = cpu_subscribe(on_cpu_event, nullptr);
  g_attached = true;
  sync_pages(0, kWindowPages, true);
  apply_keys();
}

void mmu_detach() {
  if (!g_attached) return;
  cpu_unsubscribe(g_listener);
  sigaction(SIGSEGV, &g_previous, nullptr);
  g_attached = false;
  void* base = reinterpret_cast<void*>(static_cast<uintptr_t>(kWindowBase));
  if (mmap(base, kWindowSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
           -1, 0) != base)
    host_failure("releasing the window", kWindowBase);
  for (PageState& p : g_pages) p = PageState{};
  for (SectionState& sec : g_sections) sec = SectionState{};
  g_elevated_count = 0;
  for (uint32_t i = 0; i < g_guard_count; ++i) guard_protect(i, kReadWrite);
  release_keys();
  for (uint32_t i = 0; i < g_guard_section_count; ++i) g_guard_sections[i] = GuardSection{};
  g_span_count = 0;
  g_guard_count = 0;
  g_guard_section_count = 0;
  g_guard_elevated_count = 0;
}

void mmu_guard(uint32_t base, uint32_t size) {
  if (!g_attached || size == 0 || base % kPage != 0 || size % kPage != 0 ||
      !dm340::sdram_contains(base, size)) {
    std::fprintf(stderr, "arm926 mmu: cannot guard 0x%08X+0x%X\n", base, size);
    std::abort();
  }
  for (uint32_t i = 0; i < g_span_count; ++i)
    if (g_spans[i].base == base && g_spans[i].pages * kPage == size) return;  // guarded already
  const uint32_t pages = size / kPage;
  const uint32_t sections = ((base + size - 1) >> 20) - (base >> 20) + 1;
  if (g_span_count == kMaxGuardSpans || g_guard_count + pages > kMaxGuardPages ||
      g_guard_section_count + sections > kMaxGuardSections) {
    std::fprintf(stderr, "arm926 mmu: too much guarded memory at 0x%08X\n", base);
    std::abort();
  }
  g_spans[g_span_count++] = {base, pages, g_guard_count, g_guard_section_count};
  for (uint32_t i = 0; i < pages; ++i) {
    g_guard[g_guard_count + i] = PageState{};
    g_guard[g_guard_count + i].granted = kReadWrite;  // as SDRAM is mapped
  }
  g_guard_count += pages;
  g_guard_section_count += sections;
  sync_guards(true);
}

void mmu_sync() { sync_pages(0, kWindowPages, true); }

void* mmu_kernel_view(void* p, size_t size) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!g_attached || a < kWindowBase || a - kWindowBase >= kWindowSize) return p;
  const uint32_t offset = static_cast<uint32_t>(a & (kPage - 1));
  if (offset + size > kPage) return p;
  const PageState& page = g_pages[(a - kWindowBase) / kPage];
  if (page.alias == 0) return p;
  uint8_t* frame = dm340::sdram_ptr(page.alias, kPage);
  return frame != nullptr ? frame + offset : p;
}

uint32_t mmu_abort_return_address() { return g_abort_return; }
void mmu_set_abort_return_address(uint32_t pc) { g_abort_return = pc; }

MmuCounters mmu_counters() { return g_counters; }

}  // namespace arm926

// Called by the trampoline in the faulting context, outside any signal context. An instruction
// fetch has no instruction to show: its address is what could not be read.
void arm926_deliver_abort(uint64_t address, uint64_t status, uint64_t pc) {
  const uint32_t outer = arm926::g_abort_return;
  const bool fetch = (status & arm926::kPrefetchFlag) != 0;
  arm926::g_abort_return = !fetch && pc <= 0xFFFFFFFFu ? static_cast<uint32_t>(pc) : 0;
  if (fetch)
    arm926::raise_prefetch_abort(static_cast<uint32_t>(address), static_cast<uint32_t>(status));
  else
    arm926::raise_data_abort(static_cast<uint32_t>(address), static_cast<uint32_t>(status));
  arm926::g_abort_return = outer;
}

// The trampoline: entered, after the signal returns, with the stack pointer at the four words
// the handler left (fault address, status, interrupted rsp, interrupted rip). It preserves every
// register of the interrupted code, runs the abort as an ordinary call and resumes the faulting
// instruction. The resume address and stack pointer pass through two thread-local words, since
// no register is free once everything is restored (they are scratch of the host thread, whose
// signals could land anywhere below the stack pointer); nothing between their store and the
// jump can take an abort or switch contexts, so nothing overwrites them early.
asm(R"(
  .text
  .p2align 4
  .globl arm926_abort_trampoline
  .hidden arm926_abort_trampoline
  .type arm926_abort_trampoline, @function
arm926_abort_trampoline:
  pushfq
  cld
  pushq %rax
  pushq %rcx
  pushq %rdx
  pushq %rsi
  pushq %rdi
  pushq %r8
  pushq %r9
  pushq %r10
  pushq %r11
  pushq %rbp
  movq %rsp, %rbp
  # The four words now sit at 88(%rbp): address, status, rsp, rip.
  subq arm926_xsave_bytes(%rip), %rsp
  andq $-64, %rsp
  xorl %eax, %eax
  movq %rax, 512(%rsp)
  movq %rax, 520(%rsp)
  movq %rax, 528(%rsp)
  movq %rax, 536(%rsp)
  movq %rax, 544(%rsp)
  movq %rax, 552(%rsp)
  movq %rax, 560(%rsp)
  movq %rax, 568(%rsp)
  movq arm926_xsave_mask(%rip), %rax
  movq %rax, %rdx
  shrq $32, %rdx
  xsave64 (%rsp)
  movq 88(%rbp), %rdi
  movq 96(%rbp), %rsi
  movq 112(%rbp), %rdx
  call arm926_deliver_abort
  movq 104(%rbp), %rax
  movq %rax, %fs:arm926_resume_rsp@tpoff
  movq 112(%rbp), %rax
  movq %rax, %fs:arm926_resume_rip@tpoff
  movq arm926_xsave_mask(%rip), %rax
  movq %rax, %rdx
  shrq $32, %rdx
  xrstor64 (%rsp)
  movq %rbp, %rsp
  popq %rbp
  popq %r11
  popq %r10
  popq %r9
  popq %r8
  popq %rdi
  popq %rsi
  popq %rdx
  popq %rcx
  popq %rax
  popfq
  movq %fs:arm926_resume_rsp@tpoff, %rsp
  jmpq *%fs:arm926_resume_rip@tpoff
  .size arm926_abort_trampoline, .-arm926_abort_trampoline

  .section .tbss,"awT",@nobits
  .p2align 3
arm926_resume_rsp:
  .zero 8
arm926_resume_rip:
  .zero 8
  .text
)");
