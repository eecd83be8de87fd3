// The firmware's common types, as on the device: 32-bit UNSIGNED, ULONG and pointers-as-UINT32,
// 8-bit BOOL, 16-bit text characters.

#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/port/addr.h"

typedef uint8_t UINT8;
typedef uint16_t UINT16;
typedef uint32_t UINT32;
typedef uint64_t UINT64;
typedef int8_t INT8;
typedef int16_t INT16;
typedef int32_t INT32;
typedef int64_t INT64;
typedef uint32_t UINT;
typedef int32_t INT;
typedef uint32_t ULONG;  // 32-bit on the device, so 32-bit here too
typedef uint16_t USHORT;
typedef uint8_t UCHAR;

typedef uint8_t BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The kernel's own scalar types; nucleus.h declares the same ones.
typedef int32_t STATUS;
typedef uint32_t UNSIGNED;
typedef uint8_t OPTION;

// UI text, paths and file names are UCS-2.
typedef char16_t UNICHAR;
typedef char16_t t_char;

static_assert(sizeof(ULONG) == 4 && sizeof(BOOL) == 1 && sizeof(UNICHAR) == 2);
