// What the toolkit's own files share: clipping, pixel access and the default blits and text.

#pragma once

#include <functional>
#include <vector>

#include "platform/grafix/grafix.h"

namespace grafix {

bool Intersect(const rect& a, const rect& b, rect* out);
// a less b, as up to four rectangles appended to out.
void Subtract(const rect& a, const rect& b, std::vector<rect>* out);
void Bound(region* rgn);
// Calls draw for every part of `area` the port shows: within its rectangle, its clip
// rectangle and each rectangle of its clip region.
void ForEachClip(const grafPort* port, const rect& area,
                 const std::function<void(const rect&)>& draw);
uint16_t* PixelAt(const grafMap* map, int32_t x, int32_t y);
// Fills (or, between OpenRegion and CloseRegion, records) a rectangle.
void FillRect(grafPort* port, const rect& r, uint16_t color);
void Plot(grafPort* port, int32_t x, int32_t y, uint16_t color);
void InitPort(grafPort* port, grafMap* map);

// Row copies: plain (overlap-safe within one bitmap) and leaving 0xF81F out.
void PlainRows(const uint16_t* src, int32_t srcBytes, uint16_t* dst, int32_t dstBytes,
               int32_t width, int32_t height);
void KeyedRows(const uint16_t* src, int32_t srcBytes, uint16_t* dst, int32_t dstBytes,
               int32_t width, int32_t height);

int32_t DefaultAlignedText(const void* text, int32_t index, int32_t count, int32_t sizeFlag);
int32_t DefaultBlit(const void* text, int32_t index, int32_t count, int32_t sizeFlag);

void ResetRaster();

}  // namespace grafix
