// MGL: a tiny drawing layer that needs nothing but memory, for the panic screens, which must
// draw when neither the graphics toolkit nor the kernel can be trusted.
//
// It draws into its own copy of one portrait frame (240 x 320 RGB565 pixels, pixel (x, y) at
// x + 240 y) and copies that copy to the visible frame buffer on request. Nothing is checked:
// callers stay inside the frame.
//
//   MGL::MGL_Open(frame);  MGL::MGL_FillBox(0, 0, 240, 320, bg);
//   MGL::MGL_TextOut(10, 20, "=== [AP PANIC] ===", fg, bg, 0);  MGL::MGL_Render();

#pragma once

#include <array>

#include "base/types.h"

namespace MGL {

typedef UINT16 RGB;

inline constexpr int kWidth = 240;
inline constexpr int kHeight = 320;
inline constexpr int kCharWidth = 8;
inline constexpr int kCharHeight = 10;

extern RGB Frame[kWidth * kHeight];
extern RGB* FrontFrame;
// 256 characters of 10 rows each; bit 7 of a row byte is the cell's left-most pixel.
extern const std::array<UINT8, 256 * kCharHeight> MGL_Font;

void MGL_Open(RGB* frame_buffer);  // takes a copy of the visible frame and remembers it
void MGL_Render();                 // shows the work frame

constexpr RGB Color(int r, int g, int b) { return static_cast<RGB>((r << 11) | (g << 5) | b); }

void MGL_SetPoint(int x, int y, RGB color);
void MGL_FillBox(int x, int y, int width, int height, RGB color);
// A set bit takes the foreground; a clear bit the background, unless `transparent`.
void MGL_CharOut(int x, int y, UINT8 ch, RGB fg, RGB bg, int transparent);
void MGL_TextOut(int x, int y, const char* text, RGB fg, RGB bg, int transparent);

}  // namespace MGL
