# gdb commands for the kernel stand-in's contexts. Every task, HISR and the idle loop is a
# fiber on the machine thread, so `info threads` shows one thread for all of them: the one
# running now is that thread's own backtrace; a switched-out one is reached through the stack
# pointer its registers are saved at.
#
#   (gdb) source scripts/nucleus.gdb
#   (gdb) nu-contexts            every context, its state and its saved stack pointer
#   (gdb) nu-bt 0x40a43d20       the backtrace of the context saved there
#
# nu-bt needs a live process (it moves the registers of the selected thread for a moment and
# puts them back). The saved frame is Boost.Context's on x86-64: mxcsr/x87 control word, then
# r12, r13, r14, r15, rbx, rbp and the return address, 0x40 bytes in all.

define nu-contexts
  call (void)nucleus_contexts()
end
document nu-contexts
Lists every context of the machine: kind, name, state, priority, stack and saved stack pointer.
end

define nu-bt
  frame 0
  set $nu_sp = (unsigned long)($arg0)
  set $nu_rsp = $rsp
  set $nu_rip = $rip
  set $nu_rbp = $rbp
  set $nu_rbx = $rbx
  set $nu_r12 = $r12
  set $nu_r13 = $r13
  set $nu_r14 = $r14
  set $nu_r15 = $r15
  set $r12 = *(unsigned long *)($nu_sp + 0x08)
  set $r13 = *(unsigned long *)($nu_sp + 0x10)
  set $r14 = *(unsigned long *)($nu_sp + 0x18)
  set $r15 = *(unsigned long *)($nu_sp + 0x20)
  set $rbx = *(unsigned long *)($nu_sp + 0x28)
  set $rbp = *(unsigned long *)($nu_sp + 0x30)
  set $rip = *(unsigned long *)($nu_sp + 0x38)
  set $rsp = $nu_sp + 0x40
  bt
  set $rsp = $nu_rsp
  set $rip = $nu_rip
  set $rbp = $nu_rbp
  set $rbx = $nu_rbx
  set $r12 = $nu_r12
  set $r13 = $nu_r13
  set $r14 = $nu_r14
  set $r15 = $nu_r15
end
document nu-bt
nu-bt SP: the backtrace of the switched-out context whose saved stack pointer nu-contexts shows.
end
