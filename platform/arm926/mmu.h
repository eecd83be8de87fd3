// The ARM926's MMU over the paged memory window and the memory the system keeps from user code.
//
// The firmware pages 44 MB of flash into RAM frames behind the virtual window at 0x50000000
// (the port reserves the range, with no access, at start-up). The model makes that window real
// memory governed by the firmware's own translation tables:
//
// - It follows the tables (at the translation table base in SDRAM) whenever the core announces
//   a TLB or cache maintenance operation or a write of the table base or control register: a
//   window page whose entry maps an SDRAM frame becomes that frame, aliased into the window
//   from the SDRAM memfd; a page whose entry is a fault is left with no access.
// - The host protection of a mapped page is what the entry's access permissions and domain
//   grant the running code: a read-only page (AP 2) is writable in a privileged mode and not in
//   user mode; a manager domain is not checked. Rights that grow (entering a privileged mode,
//   manager domains in interrupt code) are granted lazily, at the first access that needs them;
//   rights that shrink are withdrawn at once.
// - Where the host has protection keys, a page whose four sub-pages share one access permission
//   is mapped readable and writable under a key of its class (domain and permission), and the
//   thread's key register gives each class what the running code may do there; the model
//   rewrites the register when the privilege, the domain register or the control register
//   changes. A privilege round trip or interrupt code's manager domains then cost no fault and
//   no protection change. Other pages, and every page on a host without keys, go as above.
// - An access the tables refuse is a host fault (SIGSEGV) that the model turns into the core's
//   data abort (or prefetch abort, below), taken in the faulting context exactly where the access was made, with the fault
//   status and address in CP15 as the ARM926 reports them (7 translation fault of a page, 5 of a
//   section, 15/13 permission, 11/9 domain, 10/8 an entry mapping no RAM). When the abort
//   handler returns, the access is made again.
//
// How the abort is taken. The handler of SIGSEGV runs firmware code nowhere: it decides what
// the tables say and, for an abort, records the fault address, status and the interrupted
// stack pointer and instruction address on the faulting context's own stack (below everything
// the signal frame and the handler occupy, never inside the interrupted code's red zone), and
// points the interrupted code at a trampoline. After the signal returns, the context runs the
// trampoline as ordinary code: it saves every register the interrupted code may be using
// (general registers, flags, and the whole x87/SSE/AVX state with XSAVE), clears the direction
// flag, and calls the data-abort entry of the core on the same stack. The firmware's abort path
// then runs in the faulting task as on the device: it may take locks, sleep, read the flash and
// take further aborts of its own. On return the trampoline restores everything and resumes the
// interrupted instruction. Each abort in progress costs its context a few kilobytes of stack
// (the dead signal frame and the saved register state) on top of what the handler uses.
//
// Outside the window the model guards what the board names and what the host cannot map:
// - SDRAM ranges given to mmu_guard (the modem link's pipes, the translation tables) keep their
//   host addresses; their host protection follows what the tables give user code, with wider
//   rights granted lazily and withdrawn as in the window, and a refused access is a data abort.
//   Other bus masters and the model's own walks use the second view of SDRAM (sdram_bus_ptr).
// - The vector page at address 0, which the host never maps: an access the tables refuse is a
//   data abort; one they allow cannot be made and is a fault of the host program.
// - An instruction fetch below 4 GB that faults (a call into memory that holds no host code)
//   is a prefetch abort when the tables refuse it, with the fetch address in FAR and its status
//   in the instruction fault status register; the abort has no instruction to show
//   (mmu_abort_return_address() is 0). When its handler returns, the fetch is made again.
//
// Only the running context of the machine touches the window, so the model's state
// needs no lock between the fault handler and the maintenance events.

#pragma once

#include <cstddef>
#include <cstdint>

namespace arm926 {

// Starts following the tables and taking window faults: installs the SIGSEGV handler (a fault
// outside the window goes to the handler that was there before) and subscribes to the core.
// Idempotent.
void mmu_attach();

// Stops: the window goes back to no access and its frames are unmapped (tests).
void mmu_detach();

// Guards [base, base + size) of SDRAM, whole pages, as described above. After mmu_attach; at
// most a few spans of a few megabytes; the same span again changes nothing. mmu_detach lifts
// every guard.
void mmu_guard(uint32_t base, uint32_t size);

// Reads the tables again for the whole window, as a TLB invalidation does.
void mmu_sync();

// Where privileged code may write the `size` bytes at `p` without a fault: for a window page
// that is mapped now, the same bytes in the SDRAM frame that holds it; otherwise `p` itself
// (outside the window, a range across two pages, an absent page, whose access then faults in
// as usual). Kernel bookkeeping in control blocks that the firmware keeps read-only to user
// code goes this way, so that it never widens and narrows the page's host rights at each write.
void* mmu_kernel_view(void* p, size_t size);

// The instruction address of the access whose abort is being handled in the running context, 0
// when none is or when that instruction lies above 4 GB (host library code). An abort handler
// may sleep: the kernel keeps the value with each context it switches out and sets it back.
uint32_t mmu_abort_return_address();
void mmu_set_abort_return_address(uint32_t pc);

struct MmuCounters {
  uint64_t aborts;   // data and prefetch aborts delivered
  uint64_t refills;  // faults the tables allowed (rights granted lazily, stale mappings)
  uint64_t maps;     // frames aliased into the window
};
MmuCounters mmu_counters();

}  // namespace arm926
