// MGL: pixels into the work frame, one copy to the screen.

#include "base/DBGUTL/mgl.h"

#include <cstring>

namespace MGL {

RGB Frame[kWidth * kHeight];
RGB* FrontFrame = nullptr;

void MGL_Open(RGB* frame_buffer) {
  FrontFrame = frame_buffer;
  std::memcpy(Frame, FrontFrame, sizeof Frame);
}

void MGL_Render() { std::memcpy(FrontFrame, Frame, sizeof Frame); }

void MGL_SetPoint(int x, int y, RGB color) { Frame[x + kWidth * y] = color; }

void MGL_FillBox(int x, int y, int width, int height, RGB color) {
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) MGL_SetPoint(col, row, color);
  }
}

void MGL_CharOut(int x, int y, UINT8 ch, RGB fg, RGB bg, int transparent) {
  const UINT8* glyph = &MGL_Font[ch * kCharHeight];
  for (int row = 0; row < kCharHeight; ++row) {
    for (int col = 0; col < kCharWidth; ++col) {
      if (glyph[row] & (0x80 >> col)) {
        MGL_SetPoint(x + col, y + row, fg);
      } else if (!transparent) {
        MGL_SetPoint(x + col, y + row, bg);
      }
    }
  }
}

void MGL_TextOut(int x, int y, const char* text, RGB fg, RGB bg, int transparent) {
  for (; *text != '\0'; ++text, x += kCharWidth) {
    MGL_CharOut(x, y, static_cast<UINT8>(*text), fg, bg, transparent);
  }
}

}  // namespace MGL
