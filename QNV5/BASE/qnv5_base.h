// Base services every layer of the file system uses: the working-buffer stack that replaces a
// heap on the file paths, the circular list of all tables and caches, small numeric and string
// helpers, and the plausibility check of a FAT boot sector.

#pragma once

#include <cstddef>

#include "QNV5/API/qnv5_types.h"

// ---- Working-buffer stack ----

// Scratch memory of one file-system operation. Blocks are taken from the top and given back in
// exactly the reverse order; the global lock "TFIL" keeps other operations off it meanwhile.
#define QNV5_PSTACK_WORDS 4864                      // 19456 bytes of data
#define QNV5_PSTACK_GUARD_LOW 0x12345678u
#define QNV5_PSTACK_GUARD_HIGH 0x56127935u

typedef struct {
  t_uint32 udwMaximumDepth;                          // deepest use so far, in words
  t_uint32 udwStackDepth;                            // current use, in words
  t_uint32 udwHeapDataArray[QNV5_PSTACK_WORDS + 2];  // guard, data, guard
  t_uint32* pHeapBase;                               // the lower guard
  t_uint32* pHeapData;                               // the first data word
  t_uint32* pHeapTop;                                // the upper guard
} t_ess_pstack;

extern t_ess_pstack stEPS;

t_int32 ess_pstack_init(void);
void* _ess_pstack_get(t_uint32 dwSize, t_boolean bClear);
t_int32 _ess_pstack_put(void* pBuff, t_uint32 dwSize);
// Blocks for records that hold pointers (file-table entries, component lists): the stack's
// blocks lie on 32-bit boundaries only, so the record is placed on the next pointer boundary
// inside a block one word larger. Given back like any block: newest first, same size.
void* _ess_pstack_get_record(t_uint32 dwSize, t_boolean bClear);
t_int32 _ess_pstack_put_record(void* pRecord, t_uint32 dwSize);
t_uint32 ess_pstack_free(void);
t_uint32 ess_pstack_usage(void);
t_uint32 ess_pstack_maximum_usage(void);

// ---- Circular lists ----

// A list is a head node whose links point at itself while the list is empty.
typedef struct t_list_head_s {
  struct t_list_head_s* pPrev;
  struct t_list_head_s* pNext;
} t_list_head;

// The record a list node is embedded in.
#define QNV5_LIST_ENTRY(node, type, member) \
  reinterpret_cast<type*>(reinterpret_cast<char*>(node) - offsetof(type, member))

void t_list_init(t_list_head* pHead);
void t_list_add_head(t_list_head* pNode, t_list_head* pHead);
void t_list_add_tail(t_list_head* pNode, t_list_head* pHead);
void t_list_del(t_list_head* pNode);
t_boolean t_list_empty(const t_list_head* pHead);
t_uint16 t_list_count(const t_list_head* pHead);
void t_list_inverse(t_list_head* pHead);

// ---- Numbers and texts ----

t_int32 qnv5_is_power2(t_uint32 dwValue);
t_uint32 qnv5_log2(t_uint32 dwValue);  // 4096 for 0 and for a value that is no power of two
t_uint32 qnv5_cdiv(t_uint32 dwA, t_uint32 dwB);
t_uint32 qnv5_cdiv_bits(t_uint32 dwA, t_uint32 dwB, t_uint32 dwShift);
t_int32 qnv5_is_print(const t_uint8* pBytes, t_uint32 dwLength);
t_int32 qnv5_isalnum(t_uint8 c);
t_uint32 qnv5_atoi(const char* psText);
char* qnv5_itoa(t_int32 dwValue, char* psText);
void qnv5_bincpy(void* pDest, const void* pSrc, t_uint32 dwLength);
t_int32 qnv5_stricmp(const char* psA, const char* psB);
t_int32 qnv5_is_second_byte_in_mbs(const char* psText, t_uint32 dwIndex);
t_uint32 qnv5_tcssize(const t_char* psText);

// 0 when the 512 bytes look like the first sector of a FAT volume, else -1.
t_int32 qnv5_fs_check_fat_bpb(const t_uint8* pSector);
