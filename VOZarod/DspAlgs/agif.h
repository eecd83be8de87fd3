// Two ARM-side picture readers for the picture-decode functions and the album's image
// interface: an animated-GIF parser that counts a GIF's frames and cuts any one frame out both
// as a stand-alone one-frame GIF (for the DSP's picture decoder) and as colour indexes decoded
// here; and a WBMP decoder that writes YUV 4:2:2 pixels. Both read a whole file already in
// memory and never read outside the `aImageSize` / `aDataSize` bytes they are given.
//
// The GIF parser keeps its position in module-wide state: one file at a time (its callers
// serialise on the image service's busy flag).

#pragma once

#include "base/types.h"

struct TGIFFrame {
  UINT16 m_nframeX, m_nframeY;
  UINT16 m_nframeWidth, m_nframeHeight;
  UINT16 m_nDelay;     // hundredths of a second; 0 without a graphic control extension
  UINT16 m_nDisposal;  // the control extension's bits 2..4
  BOOL m_bInterlaceFlag;
  BOOL m_bLocalColorTableFlag;
  UINT32 m_nLocalColorTableOffset;
  UINT32 m_nLZWDataOffset;  // the minimum-code-size byte
  BOOL m_bTransParentFlag;
  UINT8 m_nTransParentIndex;
  UINT8 m_localPallette[768];
  UINT16 m_localPalletteSize;
  UINT32 m_ngifSize;  // the one-frame GIF built for this frame
};

struct TAGIFHeader {
  UINT16 m_nWidth, m_nHeight;  // logical screen
  UINT16 m_nFrameTotalNum;
  BOOL m_bGBColorTableFlag;
  UINT8 m_nGBColorTableOffset;
  UINT8 m_nBGColorIndex;
  UINT8 m_globalPallette[768];
  UINT16 m_globalPalletteSize;
  TGIFFrame m_PrevGIFFrame;  // the frame extracted before the current one
  TGIFFrame m_GIFFrame;
};

enum GIFBlockTypes {
  BLOCK_UNKNOWN = 0,
  BLOCK_APPEXT = 1,
  BLOCK_COMMEXT = 2,
  BLOCK_CONTROLEXT = 3,
  BLOCK_PLAINTEXT = 4,
  BLOCK_IMAGE = 5,
  BLOCK_TRAILER = 6,
};

// The LZW decoder's work record, at the start of the caller's GIF output buffer; one line of
// frame-width bytes and a UINT16 line-order table (frame height + 4 entries) follow it.
struct TGIFLZW {
  INT16 navail_bytes;
  UINT16 nbits_left;
  UINT8 b1;
  UINT8 byte_buff[257];
  UINT8* pbytes;
  UINT8 stack[4096];
  UINT8 suffix[4096];
  UINT16 prefix[4096];
  UINT16 curr_size, clear, ending, newcodes, top_slot, slot;
};

// The largest GIF the parser takes.
inline constexpr UINT32 AGIF_MAX_FILE_SIZE = 0x200000;

// The frame count; 0 for a refused file.
UINT16 AGIF_Parsing(UINT8* pImageData, UINT32 aImageSize, TAGIFHeader* pHeader);
// Frame aFrameNum (1-based): its one-frame GIF into pDstGifBuffer (returned size; 0 refused)
// and its colour indexes (frame width x height bytes) into pDstRGBIndexBuffer. pDstGifBuffer
// must hold the LZW work area (sizeof TGIFLZW + 7, frame width + 1, 2 x (frame height + 4)) and
// then the one-frame GIF.
UINT32 GetGifFrameinAGif(UINT16 aFrameNum, UINT8* pSrcAGifBuffer, UINT8* pDstGifBuffer,
                         UINT8* pDstRGBIndexBuffer, UINT32 aImageSize, TAGIFHeader* pHeader);
// The work area the LZW decoder needs in the GIF output buffer for a frame of that size.
UINT32 AGIF_WorkAreaSize(UINT16 frameWidth, UINT16 frameHeight);

// ---- WBMP ----

struct WBMP_HEADER {
  UINT32 type, flags, width, height;
};

// The size from the header: the width rounded down to even.
void WBMP_GetImageSize(UINT8* data, UINT16* pWidth, UINT16* pHeight);
// 0 decoded into pDstData (width x height UINT16: 0xEB7F white, 0x107F black; an odd width
// loses each line's last pixel), 1 refused.
UINT8 WBMP_Decode(UINT8* pSrcData, UINT16* pDstData, UINT32 aDataSize, UINT16* pDecodedWidth,
                  UINT16* pDecodedHeight);
