// The host interface of the scene engine: what the system that embeds the engine provides.
// The engine calls these and nothing else of the system. They are called from the one task
// that drives the engine.

#pragma once

#include <cstdint>

#include "platform/uiengine/kengine.h"

typedef int8_t int8;
typedef uint8_t uint8;
typedef int32_t int32;
typedef uint32_t uint32;

// A font's line metrics: only iY of each is set (pixels).
struct KHI_Font {
  KPoint iLineAscent;
  KPoint iLineDescent;
  KPoint iLineAdvance;
};

enum KHI_FMODE : uint32_t {
  KHI_FMODE_WRITE = 1,
  KHI_FMODE_READ = 2,
  KHI_FMODE_CREATE = 4,
  KHI_FMODE_APPEND = 8,
};
enum KHI_FSEEK : uint32_t {
  KHI_FSEEK_CURRENT = 0,
  KHI_FSEEK_BEGIN = 1,
  KHI_FSEEK_END = 2,
};

void* KHI_MemAlloc(void* pHostData, int32 nSize);
void KHI_MemFree(void* pHostData, void* p);
void KHI_MemClr(uint8* dst, uint32 count);
void KHI_MemCpy(uint8* dst, const uint8* src, uint32 count);
uint32 KHI_GetTimeMS(void* pHostData);
void KHI_DbgPrint(const int8* pszText);
KResult KHI_LockFrameBuffer(void* pHostData, void** pFrameBuffer);
void KHI_UnlockFrameBuffer(void* pHostData);
KResult KHI_glLockContext(int32* hdl);
void KHI_glUnlockContext();
KResult KHI_PlaySound(void* pHostData, const int8* pszSound);

KHI_Font* KHI_LoadFont(void* pHostData, const int8* pFontName);
void KHI_ReleaseFont(void* pHostData, KHI_Font* pFont);
// uCodePoint points at the character, or for a collapsed composite at its decoded cell (up to
// three code points and a zero). Advances are 16.16.
KResult KHI_GetGlyphMetrics(void* pHostData, KHI_Font* pFont, uint32* uCodePoint,
                            KPoint* pAdvance);
KResult KHI_PrepareGlyph(void* pHostData, KHI_Font* pFont, uint32* uCodePoint, KPoint Position,
                         void* pKGE, int32* pbDirectDraw, uint32* piMaskWidth,
                         uint32* piMaskHeight);
// Copies the prepared 8-bit coverage mask; the offset (16.16) places its top-left corner
// relative to the pen.
KResult KHI_RasterizeGlyph(void* pHostData, uint8* pMask, KPoint* pMaskOffset);

void* KHI_FOpen(void* pHostData, const int8* pPath, uint32 mode);
void KHI_FClose(void* pHostData, void* pFile);
int32 KHI_FRead(void* pHostData, void* pFile, uint8* pMem, int32 iLengthInBytes);
int32 KHI_FWrite(void* pHostData, void* pFile, uint8* pMem, int32 iLengthInBytes);
void KHI_FSeek(void* pHostData, void* pFile, int32 iOffset, uint32 anchor);
uint32 KHI_FEOF(void* pHostData, void* pFile);
int32 KHI_FTell(void* pHostData, void* pFile);

// Thai text layout: rewrites a run of code points into cells (KSUCCESS when anything changed)
// and decodes one collapsed cell back into its code points.
KResult KHI_CollapseCompositeChars(void* pHostData, uint32* pChars, uint32* pInCharOffsets,
                                   int32 iNumChars, int32* iNumOutChars);
KResult KHI_DecodeCollapsedComposite(void* pHostData, uint32 codedChar, uint32* pOutChars);
