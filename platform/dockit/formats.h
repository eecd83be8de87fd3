// Documents the renderer does not read itself, turned into the markup it does read: plain text
// into an XHTML page of preformatted text, a web archive into its HTML part with its pictures
// inlined. Both work on the whole file, already read through the platform's file callbacks.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dockit {

// Plain text in UTF-8 or UTF-16 with a byte-order mark, UTF-8 without one, or else the locale's
// legacy Chinese encoding (Big5 for "zh-tw", GBK otherwise). Undecodable bytes become U+FFFD.
std::string TextToXhtml(const uint8_t* data, size_t size, const char* locale);

// The first HTML part of a MIME web archive, in UTF-8, with every picture the archive carries
// (by its Content-Location or "cid:" reference) inlined as a data URI the renderer can load.
// False when the file is not a readable archive or holds no HTML part.
bool ArchiveToHtml(const uint8_t* data, size_t size, std::string* html);

}  // namespace dockit
