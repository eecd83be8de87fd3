// The resource manifest: the named items of the firmware's resource image, in image order.
//
// One item per line, its drawing instructions (pictures only) on the indented lines after it:
//
//   picture NAME WIDTH HEIGHT        a true-colour picture; without instructions it gets a
//                                    placeholder drawn from its name
//       fill COLOUR
//       rect X Y W H COLOUR          filled rectangle
//       frame X Y W H COLOUR         one-pixel outline
//       line X0 Y0 X1 Y1 COLOUR
//       ellipse X Y W H COLOUR       filled, inside the box
//       triangle X0 Y0 X1 Y1 X2 Y2 COLOUR   filled (pixel centres inside)
//       gradient COLOUR COLOUR vertical|horizontal
//       checker SIZE COLOUR COLOUR
//       text X Y SCALE COLOUR WORDS  the words in the built-in 5x7 font, each font pixel
//                                    SCALE x SCALE (upper case, digits, " !+-./:<>?_")
//   sound NAME BYTES tone HZ         a 16-bit mono RIFF WAVE of exactly BYTES bytes
//   sound NAME BYTES noise
//   sound NAME BYTES chirp HZ HZ
//   sound NAME BYTES twotone HZ HZ   the first tone, then the second (a warning falls)
//   sound NAME BYTES shutter         a click, then a short noise burst
//   font NAME BYTES | font NAME file PATH
//   blob NAME BYTES | blob NAME file PATH     BYTES alone reserves zeroes; PATH is relative to
//                                             the manifest
//
// COLOUR is #RRGGBB (stored as RGB565) or `key`, the toolkit's transparent colour 0xF81F.
// A line whose first visible character is '#' is a comment. Names are upper case; the index
// prefixes them (BMP_/CX_/CY_ for pictures, BIN_/SZ_ for the rest), so a font's name starts
// with FNT_ and a sound's with SOUND_.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace resimage {

enum class ItemKind { kPicture, kFont, kSound, kBlob };

struct DrawOp {
  enum class Kind { kFill, kRect, kFrame, kLine, kEllipse, kGradient, kChecker, kText, kTriangle } kind;
  int a = 0, b = 0, c = 0, d = 0;  // box or end points; checker: a is the square's size
  int e = 0, f = 0;                // triangle: the third corner
  uint16_t colour0 = 0;
  uint16_t colour1 = 0;            // gradient end, second checker colour
  bool vertical = true;            // gradient direction
  std::string text;                // text: the words (c is the scale)
};

enum class Wave { kTone, kNoise, kChirp, kTwoTone, kShutter };

struct Item {
  ItemKind kind = ItemKind::kBlob;
  std::string name;
  int line = 0;                   // where the manifest declares it
  int width = 0, height = 0;      // picture
  std::vector<DrawOp> ops;        // picture
  uint32_t bytes = 0;             // sound, font, blob: exact size (0 with a file: the file's)
  std::string file;               // font, blob: content from this file
  Wave wave = Wave::kTone;        // sound
  int hz0 = 0, hz1 = 0;           // sound
};

struct Manifest {
  std::vector<Item> items;
};

inline constexpr uint16_t kColourKey = 0xF81F;

// Parses manifest text; `source` names it in messages ("manifest.txt:12: ..."). Returns false
// with every error found.
bool parse_manifest(std::string_view text, const std::string& source, Manifest* out,
                    std::vector<std::string>* errors);

bool load_manifest(const std::string& path, Manifest* out, std::vector<std::string>* errors);

}  // namespace resimage
