#!/usr/bin/env python3
"""Writes the disassembler's test table: ARM instruction words with the line the shell's
disassembler must print for each.

Every instruction is written twice below: in GNU assembler syntax, from which Debian's
cross-assembler (package binutils-arm-none-eabi: arm-none-eabi-as, arm-none-eabi-objdump)
makes the word, and as the expected line in the shell's own syntax (capitals, "#0x" immediates,
the condition before the other suffixes). The assembler is the oracle for the encoding; the
table keeps objdump's own text as a third column so a reader can see both say the same. The
few words no assembler writes (an empty register list, undefined forms) are given as .word.

The table is generated once and committed, so the tests need no cross toolchain (and
scripts/install-deps does not install it):
    tools/armdis/make_table.py tests/base/SysUtil/arm4_words.txt
Each word is decoded as if it sat at address 0x1000 (PC reads 0x1008); branch targets are
written relative to that address.
"""

import os
import subprocess
import sys
import tempfile

BASE = 0x1000

REG = {f"r{i}": f"R{i}" for i in range(13)}
REG.update({"sp": "SP", "lr": "LR", "pc": "PC", "r13": "SP", "r14": "LR", "r15": "PC"})

CONDS = ["eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc", "hi", "ls", "ge", "lt", "gt", "le",
         ""]

entries = []  # (class, gnu source, expected text)


def add(cls, gnu, text):
    entries.append((cls, gnu, text))


def R(name):
    return REG[name]


def hexnum(value):
    return "0x%X" % value


# ---- Data processing: every operand form, spread over the sixteen operations ----

SHIFTER = [
    # (gnu operand, expected operand)
    ("#1", "#0x1"),
    ("#0xff000000", "#0xFF000000"),
    ("#0x3fc", "#0x3FC"),
    ("{m}", "{M}"),
    ("{m}, lsl #3", "{M}, LSL #0x3"),
    ("{m}, lsl {s}", "{M}, LSL {S}"),
    ("{m}, lsr #5", "{M}, LSR #0x5"),
    ("{m}, lsr #32", "{M}, LSR #0x0"),
    ("{m}, lsr {s}", "{M}, LSR {S}"),
    ("{m}, asr #31", "{M}, ASR #0x1F"),
    ("{m}, asr #32", "{M}, ASR #0x0"),
    ("{m}, asr {s}", "{M}, ASR {S}"),
    ("{m}, ror #30", "{M}, ROR #0x1E"),
    ("{m}, ror {s}", "{M}, ROR {S}"),
    ("{m}, rrx", "{M}, RRX"),
]

THREE = ["and", "eor", "sub", "rsb", "add", "adc", "sbc", "rsc", "orr", "bic"]
MOVES = ["mov", "mvn"]
COMPARES = ["cmp", "cmn", "tst", "teq"]
REGSETS = [("r0", "r1", "r2", "r3"), ("r4", "r5", "r6", "r7"), ("r8", "r9", "r10", "r11"),
           ("r12", "sp", "lr", "r1"), ("pc", "r2", "r3", "r4")]


def operand(form, m, s):
    gnu, text = form
    return (gnu.format(m=m, s=s), text.format(M=R(m), S=R(s)))


n = 0
for op in THREE + MOVES + COMPARES:
    for k, form in enumerate(SHIFTER):
        # Each operation takes a different slice of the forms, conditions and flag settings.
        if (k + n) % 3 != 0 and form[0] not in ("{m}, rrx", "{m}, lsl {s}"):
            continue
        d, nreg, m, s = REGSETS[(k + n) % len(REGSETS)]
        cond = CONDS[(k * 5 + n) % len(CONDS)]
        sflag = op not in COMPARES and (k + n) % 2 == 1
        gop, top = operand(form, m, s)
        if op in COMPARES:
            add("data processing", f"{op}{cond} {nreg}, {gop}",
                f"{op.upper()}{cond.upper()} {R(nreg)}, {top}")
        elif op in MOVES:
            if op == "mov" and not form[0].startswith("#"):
                # A register move with a shift is written as the shift in unified syntax.
                shift = form[0].split(", ")[1].split(" ") if ", " in form[0] else None
                if shift is None:
                    gnu = f"mov{'s' if sflag else ''}{cond} {d}, {m}"
                elif shift[0] == "rrx":
                    gnu = f"rrx{'s' if sflag else ''}{cond} {d}, {m}"
                else:
                    amount = shift[1].format(s=s)
                    gnu = f"{shift[0]}{'s' if sflag else ''}{cond} {d}, {m}, {amount}"
            else:
                gnu = f"{op}{'s' if sflag else ''}{cond} {d}, {gop}"
            add("data processing", gnu,
                f"{op.upper()}{cond.upper()}{'S' if sflag else ''} {R(d)}, {top}")
        else:
            add("data processing", f"{op}{'s' if sflag else ''}{cond} {d}, {nreg}, {gop}",
                f"{op.upper()}{cond.upper()}{'S' if sflag else ''} {R(d)}, {R(nreg)}, {top}")
    n += 1

add("data processing", "mov r0, r0", "NOP")
add("data processing", "moveq r0, r0", "MOVEQ R0, R0")
add("data processing", "movs r0, r0", "MOVS R0, R0")
add("data processing", "mov r0, #0xff000000", "MOV R0, #0xFF000000")
add("data processing", "movs pc, lr", "MOVS PC, LR")
add("data processing", ".word 0xe1a00f61", "MOV R0, R1, ROR #0x1E")

# ---- Multiply and long multiply ----

add("multiply", "mul r0, r1, r2", "MUL R0, R1, R2")
add("multiply", "mulseq r3, r4, r5", "MULEQS R3, R4, R5")
add("multiply", "mulne r12, lr, r0", "MULNE R12, LR, R0")
add("multiply", "mla r0, r1, r2, r0", "MLA R0, R1, R2, R0")
add("multiply", "mlasgt r4, r5, r6, r7", "MLAGTS R4, R5, R6, R7")
add("multiply", "mlale r8, r9, r10, r11", "MLALE R8, R9, R10, R11")
add("long multiply", "smull r0, r1, r2, r3", "SMULL R0, R1, R2, R3")
add("long multiply", "smullseq r4, r5, r6, r7", "SMULLEQS R4, R5, R6, R7")
add("long multiply", "smlal r8, r9, r10, r11", "SMLAL R8, R9, R10, R11")
add("long multiply", "smlalsne r0, r12, lr, r1", "SMLALNES R0, R12, LR, R1")
add("long multiply", "umull r2, r3, r4, r5", "UMULL R2, R3, R4, R5")
add("long multiply", "umullshi r6, r7, r8, r9", "UMULLHIS R6, R7, R8, R9")
add("long multiply", "umlal r10, r11, r12, r0", "UMLAL R10, R11, R12, R0")
add("long multiply", "umlalslt r1, r2, r3, r4", "UMLALLTS R1, R2, R3, R4")

# ---- Single loads and stores: every addressing mode ----

WORD_MODES = [
    ("[{n}, #4]", "[{N},#0x4]"),
    ("[{n}, #-4]", "[{N},#-0x4]"),
    ("[{n}]", "[{N},#0x0]"),
    ("[{n}, {m}]", "[{N}, {M}]"),
    ("[{n}, -{m}]", "[{N}, -{M}]"),
    ("[{n}, {m}, lsl #2]", "[{N}, {M}, LSL #0x2]"),
    ("[{n}, -{m}, lsr #32]", "[{N}, -{M}, LSR #0x0]"),
    ("[{n}, {m}, asr #7]", "[{N}, {M}, ASR #0x7]"),
    ("[{n}, -{m}, ror #1]", "[{N}, -{M}, ROR #0x1]"),
    ("[{n}, {m}, rrx]", "[{N}, {M}, RRX]"),
    ("[{n}, #0xfff]!", "[{N},#0xFFF]!"),
    ("[{n}, #-4]!", "[{N},#-0x4]!"),
    ("[{n}, {m}]!", "[{N}, {M}]!"),
    ("[{n}, -{m}]!", "[{N}, -{M}]!"),
    ("[{n}, {m}, lsl #31]!", "[{N}, {M}, LSL #0x1F]!"),
    ("[{n}, -{m}, rrx]!", "[{N}, -{M}, RRX]!"),
    ("[{n}], #4", "[{N}], #0x4"),
    ("[{n}], #-0x10", "[{N}], #-0x10"),
    ("[{n}], {m}", "[{N}], {M}"),
    ("[{n}], -{m}", "[{N}], -{M}"),
    ("[{n}], {m}, asr #2", "[{N}], {M}, ASR #0x2"),
    ("[{n}], -{m}, lsl #2", "[{N}], -{M}, LSL #0x2"),
    ("[{n}], {m}, rrx", "[{N}], {M}, RRX"),
]

def add_transfers(cls, ops, modes, regsets, cond_step, keep):
    """Each operation with the addressing forms `keep` (op, form index, running count) lets
    through, the registers and conditions turning over from one to the next."""
    k = 0
    for op, base, suffix in ops:
        for j, form in enumerate(modes):
            k += 1
            if not keep(op, j, k):
                continue
            d, nreg, m = regsets[k % len(regsets)]
            if d == nreg or (m == nreg and "!" in form[0]) or d == "pc":
                d = "r0"
            cond = CONDS[(k * cond_step) % len(CONDS)]
            gnu = f"{op}{cond} {d}, " + form[0].format(n=nreg, m=m)
            text = f"{base}{cond.upper()}{suffix}{R(d)}, " + form[1].format(N=R(nreg), M=R(m))
            add(cls, gnu, text)


KEEP_ALWAYS = ("[{n}, {m}, rrx]", "[{n}], -{m}, lsl #2")
add_transfers("load/store",
              [("ldr", "LDR", " "), ("str", "STR", " "), ("ldrb", "LDR", "B "), ("strb", "STR", "B ")],
              WORD_MODES, [r[:3] for r in REGSETS[:4]], 7,
              lambda op, j, k: k % 2 == 0 or WORD_MODES[j][0] in KEEP_ALWAYS)

add("load/store", "ldrt r0, [r1], #4", "LDRT R0, [R1], #0x4")
add("load/store", "ldrtne r2, [r3], -r4", "LDRNET R2, [R3], -R4")
add("load/store", "strt r5, [r6], #-8", "STRT R5, [R6], #-0x8")
add("load/store", "strtcs r7, [r8], r9, lsl #4", "STRCST R7, [R8], R9, LSL #0x4")
add("load/store", "ldrbt r0, [r1], #4", "LDRBT R0, [R1], #0x4")
add("load/store", "ldrbtne r0, [r1], -r2", "LDRNEBT R0, [R1], -R2")
add("load/store", "strbt r3, [r4], #1", "STRBT R3, [R4], #0x1")
add("load/store", "strbteq r3, [r4], r5, ror #8", "STREQBT R3, [R4], R5, ROR #0x8")
add("load/store", "ldr r0, [pc, #-8]", "LDR R0, [PC,#-0x8]")
add("load/store", ".word 0xe7910102", "LDR R0, [R1, R2, LSL #0x2]")
add("load/store", ".word 0xe7f000f0", "LDRB R0, OTL")

HALF_MODES = [
    ("[{n}, #4]", "[{N},#0x4]"),
    ("[{n}, #-0xff]", "[{N},#-0xFF]"),
    ("[{n}, {m}]", "[{N}, {M}]"),
    ("[{n}, -{m}]", "[{N}, -{M}]"),
    ("[{n}, #6]!", "[{N},#0x6]!"),
    ("[{n}, #-2]!", "[{N},#-0x2]!"),
    ("[{n}, {m}]!", "[{N},  {M}]!"),
    ("[{n}, -{m}]!", "[{N},  -{M}]!"),
    ("[{n}], #2", "[{N}], #0x2"),
    ("[{n}], #-0x22", "[{N}], #-0x22"),
    ("[{n}], {m}", "[{N}],  {M}"),
    ("[{n}], -{m}", "[{N}],  -{M}"),
]

add_transfers("load/store halfword",
              [("ldrh", "LDR", "H "), ("strh", "STR", "H "), ("ldrsb", "LDR", "SB "),
               ("ldrsh", "LDR", "SH ")],
              HALF_MODES,
              [("r0", "r1", "r2"), ("r3", "r4", "r5"), ("r6", "r7", "r8"), ("r9", "sp", "r10")], 3,
              lambda op, j, k: op not in ("ldrsb", "ldrsh") or j % 2 == 0)

add("load/store halfword", ".word 0xe10000b2", "STRH R0, [R0, -R2]")
add("load/store halfword", ".word 0xe1c000d0", "???")
add("load/store halfword", ".word 0xe0400090", "???")

# ---- Block transfers ----

add("block transfer", "stmdb sp!, {r4-r11, lr}", "STMDB SP!, {R4-R11, LR}")
add("block transfer", "ldmia sp!, {r4-r11, pc}", "LDMIA SP!, {R4-R11, PC}")
add("block transfer", "ldmia r0, {r1}^", "LDMIA R0, {R1}^")
add("block transfer", "ldmia sp!, {r0-r3, pc}^", "LDMIA SP!, {R0-R3, PC}^")
add("block transfer", "ldmib r0, {r1, r3, r5}", "LDMIB R0, {R1, R3, R5}")
add("block transfer", "ldmdaeq r2!, {r4, r5}", "LDMEQDA R2!, {R4-R5}")
add("block transfer", "ldmdbne r3, {r0, r2-r4, r12-lr}", "LDMNEDB R3, {R0, R2-R4, R12-LR}")
add("block transfer", "stmia r0!, {r1-r12}", "STMIA R0!, {R1-R12}")
add("block transfer", "stmib r1, {r0, pc}", "STMIB R1, {R0, PC}")
add("block transfer", "stmdacs r5!, {r0}", "STMCSDA R5!, {R0}")
add("block transfer", "stmia r0, {r1, r2}^", "STMIA R0, {R1-R2}^")
add("block transfer", "stmdb sp, {r0-lr}^", "STMDB SP, {R0-LR}^")
add("block transfer", "ldmdb r1, {lr, pc}^", "LDMDB R1, {LR-PC}^")
add("block transfer", "ldmia r0, {r0-r15}", "LDMIA R0, {R0-PC}")
add("block transfer", ".word 0xe8900000", "LDMIA R0, {}")

# ---- Branches ----

add("branch", "b . + 8", "B %s" % hexnum(BASE + 8))
add("branch", "b .", "B %s" % hexnum(BASE))
add("branch", "bl . - 0x1000", "BL 0x0")
add("branch", "bleq . + 0x100000", "BLEQ %s" % hexnum(BASE + 0x100000))
add("branch", "bne . - 4", "BNE %s" % hexnum(BASE - 4))
add("branch", "bgt . + 0x1fffff8", "BGT %s" % hexnum(BASE + 0x1FFFFF8))
add("branch", ".word 0xebfffffe", "BL 0x1000")
add("branch", ".word 0xea800000", "B 0xFE001008")
add("branch", ".word 0xeaffff7e", "B 0xE00")
add("branch exchange", "bx lr", "BX LR")
add("branch exchange", "bxeq r0", "BXEQ R0")
add("branch exchange", "bxne r12", "BXNE R12")

# ---- Swaps ----

add("swap", "swp r3, r1, [r2]", "SWP R3, R1, R2")
add("swap", "swpb r0, r1, [r2]", "SWPB R0, R1, R2")
add("swap", "swpne r4, r5, [r6]", "SWPNE R4, R5, R6")
add("swap", "swpbeq r7, r8, [sp]", "SWPEQB R7, R8, SP")

# ---- Status register moves ----

add("status register", "mrs r0, cpsr", "MRS R0, CPSR")
add("status register", "mrs r0, spsr", "MRS R0, SPSR")
add("status register", "mrsne lr, cpsr", "MRSNE LR, CPSR")
add("status register", "msr cpsr_c, #0xd3", "MSR CPSR_c, #0xD3")
add("status register", "msr cpsr_c, r0", "MSR CPSR_c, R0")
add("status register", "msr cpsr_f, #0xf0000000", "MSR CPSR_f, #0xF0000000")
add("status register", "msr spsr_fsxc, r0", "MSR SPSR_cxsf, R0")
add("status register", "msreq spsr_x, r3", "MSREQ SPSR_x, R3")
add("status register", "msr cpsr_fc, lr", "MSR CPSR_cf, LR")
add("status register", ".word 0xe120f000", "MSR CPSR_, R0")

# ---- Coprocessor ----

add("coprocessor", "mcr p15, 0, r0, c7, c10, 4", "MCR P15, 0x0, R0, C7, C10, 0x4")
add("coprocessor", "mrc p15, 0, r0, c1, c0, 0", "MRC P15, 0x0, R0, C1, C0, 0x0")
add("coprocessor", "mcrne p14, 7, lr, c15, c3, 7", "MCRNE P14, 0x7, LR, C15, C3, 0x7")
add("coprocessor", "mrceq p5, 3, r4, c2, c9, 1", "MRCEQ P5, 0x3, R4, C2, C9, 0x1")
add("coprocessor", "cdp p3, 2, c3, c4, c5, 6", "CDP P3, 0x2, C3, C4, C5, 0x6")
add("coprocessor", "cdpcc p6, 15, c15, c0, c1, 0", "CDPCC P6, 0xF, C15, C0, C1, 0x0")
add("coprocessor", ".word 0xfe000000", "CDPNV P0, 0x0, C0, C0, C0, 0x0")
add("coprocessor", "ldc p3, c0, [r1, #8]", "LDC P3, C0, [R1, #0x8]")
add("coprocessor", "ldcl p5, c3, [r4, #-16]!", "LDCL P5, C3, [R4, #-0x10]!")
add("coprocessor", "ldceq p6, c2, [r0], #-0x3fc", "LDCEQ P6, C2, [R0], #-0x3FC")
add("coprocessor", "ldc p3, c0, [r1], {2}", "LDC P3, C0, [R1], {0x2}")
add("coprocessor", "stc p4, c1, [sp, #-4]", "STC P4, C1, [SP, #-0x4]")
add("coprocessor", "stcl p5, c7, [r2, #1020]!", "STCL P5, C7, [R2, #0x3FC]!")
add("coprocessor", "stcne p3, c8, [r9], #12", "STCNE P3, C8, [R9], #0xC")
add("coprocessor", "stc p3, c0, [r1], {255}", "STC P3, C0, [R1], {0xFF}")

# ---- Software interrupt ----

add("software interrupt", "svc 0x123456", "SWI 0x123456")
add("software interrupt", "svceq 0", "SWIEQ 0x0")
add("software interrupt", "svc 0xffffff", "SWI 0xFFFFFF")

# ---- Thumb: the decoder knows no Thumb state; a pair of Thumb halfwords read as one word
# prints as the ARM row that takes it (worked out from the encoding tables by hand) ----

THUMB = [
    ("bx lr; nop", "STRMIB R4, OTL"),
    ("push {r4, lr}; movs r4, r0", "ANDEQ R11, R4, R0, LSL R5"),
    ("movs r0, #1; bx lr", "LDRMIB R2, [R0, -R1]!"),
    ("ldr r0, [r1, #4]; adds r0, r0, #1", "ANDCC R6, R1, R8, ASR #0x10"),
]


def thumb_source(pair):
    first, second = pair.split("; ")
    return f".thumb\n{first}\n{second}\n.arm"


# ---- Assemble and write ----

def assemble(lines):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "t.s")
        obj = os.path.join(tmp, "t.o")
        with open(src, "w") as f:
            f.write(".syntax unified\n.arm\n.arch armv4t\n.text\n")
            for line in lines:
                f.write(line + "\n")
        subprocess.run(["arm-none-eabi-as", "-W", src, "-o", obj], check=True)
        out = subprocess.run(["arm-none-eabi-objdump", "-d", obj], check=True,
                             capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) < 3 or not parts[0].strip().endswith(":"):
            continue
        word = parts[1].strip()
        rows.append((word, " ".join(p.strip() for p in parts[2:]).strip()))
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_table.py OUTPUT")
    arm = assemble([gnu for _, gnu, _ in entries])
    if len(arm) != len(entries):
        sys.exit(f"assembled {len(arm)} words for {len(entries)} instructions")
    thumb = assemble([thumb_source(p) for p, _ in THUMB])
    if len(thumb) != 2 * len(THUMB):
        sys.exit(f"assembled {len(thumb)} halfwords for {len(THUMB)} Thumb pairs")
    with open(sys.argv[1], "w") as f:
        f.write("# Generated by tools/armdis/make_table.py; do not edit.\n")
        f.write("# word<TAB>class<TAB>expected line (decoded at 0x1000)<TAB>objdump's text\n")
        for (cls, _, text), (word, objdump) in zip(entries, arm):
            f.write(f"{word.upper()}\t{cls}\t{text}\t{objdump}\n")
        for i, (pair, text) in enumerate(THUMB):
            low, high = thumb[2 * i], thumb[2 * i + 1]
            word = (int(high[0], 16) << 16) | int(low[0], 16)
            f.write(f"{word:08X}\tthumb\t{text}\t{low[1]} / {high[1]}\n")
    print(f"{len(entries) + len(THUMB)} words written to {sys.argv[1]}")


main()
