// The mode stacks, the register-save area that the panic copies into its record, and the small
// processor-state routines around it.
//
// The CPU model knows the status words, the banked stack pointers and the return addresses;
// the general registers of code running natively are not observable and read 0.

#include "base/register_save.h"

#include "platform/arm926/cpu.h"

// The mode stacks live in the zero-initialised data, each used from its top down.
UINT8 INT_System_Stack[INT_SYSTEM_STACK_SIZE];
UINT8 INT_IRQ_Stack[INT_IRQ_STACK_SIZE];
UINT8 INT_FIQ_Stack[INT_FIQ_STACK_SIZE];
UINT8 INT_HISR_Stack[INT_HISR_STACK_SIZE];
UINT8 INT_Abort_Stack[INT_ABORT_STACK_SIZE];
UINT8 INT_Undef_Stack[INT_UNDEF_STACK_SIZE];

INT_REGISTER_SAVE INT_Register_Save;

// r0-r7 and the link register (kept as r15: where the caller stood).
void SaveCommonReg() {
  arm926::SavedRegisters r;
  arm926::save_registers(&r);
  INT_REGISTER_SAVE& s = INT_Register_Save;
  s.Reg0 = r.r[0];
  s.Reg1 = r.r[1];
  s.Reg2 = r.r[2];
  s.Reg3 = r.r[3];
  s.Reg4 = r.r[4];
  s.Reg5 = r.r[5];
  s.Reg6 = r.r[6];
  s.Reg7 = r.r[7];
  s.Reg15 = r.r[14];
}

// Every mode's banked registers and saved status, as the panic's record lays them out.
void SaveAllReg() {
  arm926::SavedRegisters r;
  arm926::save_registers(&r);
  INT_REGISTER_SAVE& s = INT_Register_Save;
  s.RegCPSR = r.cpsr;
  UINT32* const general[16] = {&s.Reg0, &s.Reg1, &s.Reg2,  &s.Reg3,  &s.Reg4,  &s.Reg5,
                               &s.Reg6, &s.Reg7, &s.Reg8,  &s.Reg9,  &s.Reg10, &s.Reg11,
                               &s.Reg12, &s.Reg13, &s.Reg14, &s.Reg15};
  for (int i = 0; i < 16; ++i) *general[i] = r.r[i];
  s.Reg13_Abt = r.abt_r13;
  s.Reg14_Abt = r.abt_r14;
  s.RegSPSR_Abt = r.spsr_abt;
  s.Reg13_Und = r.und_r13;
  s.Reg14_Und = r.und_r14;
  s.RegSPSR_Und = r.spsr_und;
  s.Reg13_Svc = r.svc_r13;
  s.Reg14_Svc = r.svc_r14;
  s.RegSPSR_Svc = r.spsr_svc;
  s.Reg13_Irq = r.irq_r13;
  s.Reg14_Irq = r.irq_r14;
  s.RegSPSR_Irq = r.spsr_irq;
  UINT32* const fiq[7] = {&s.Reg8_Fiq,  &s.Reg9_Fiq,  &s.Reg10_Fiq, &s.Reg11_Fiq,
                          &s.Reg12_Fiq, &s.Reg13_Fiq, &s.Reg14_Fiq};
  for (int i = 0; i < 7; ++i) *fiq[i] = r.fiq_r8_r14[i];
  s.RegSPSR_Fiq = r.spsr_fiq;
}

void SystemMode() { arm926::set_mode(arm926::kSystem); }

UINT32 GetCPSR() { return arm926::cpsr(); }
