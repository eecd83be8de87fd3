// Reading the resource manifest. Every mistake is reported with its line, and parsing goes on
// so that one run shows them all.

#include "tools/resimage/manifest.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace resimage {
namespace {

// Pictures the firmware can show are at most a screen; the limit here only keeps a typing
// mistake (an extra digit) from producing a gigabyte image.
constexpr long kMaxPictureSide = 4096;
constexpr long kMaxItemBytes = 0x02C00000;
constexpr long kMaxHz = 20000;

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

class Parser {
 public:
  Parser(const std::string& source, std::vector<std::string>* errors)
      : source_(source), errors_(errors) {}

  void parse(std::string_view text, Manifest* out) {
    int line_no = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_no;
      line_ = line_no;
      parse_line(line, out);
      if (end == text.size()) break;
      pos = end + 1;
    }
  }

 private:
  void error(const std::string& message) {
    errors_->push_back(source_ + ":" + std::to_string(line_) + ": " + message);
  }

  void parse_line(std::string_view line, Manifest* out) {
    const std::vector<std::string> w = split_words(line);
    if (w.empty() || w[0][0] == '#') return;
    const bool indented = std::isspace(static_cast<unsigned char>(line[0]));
    if (indented) {
      if (out->items.empty() || out->items.back().kind != ItemKind::kPicture ||
          !picture_open_) {
        error("a drawing instruction must follow a picture");
        return;
      }
      DrawOp op{};
      if (parse_draw(w, &op)) out->items.back().ops.push_back(op);
      return;
    }
    picture_open_ = false;
    Item item;
    item.line = line_;
    if (!parse_item(w, &item)) return;
    if (!names_.insert(item.name).second) {
      error("'" + item.name + "' is declared twice");
      return;
    }
    picture_open_ = item.kind == ItemKind::kPicture;
    out->items.push_back(std::move(item));
  }

  bool parse_item(const std::vector<std::string>& w, Item* item) {
    if (w.size() < 2) {
      error("'" + w[0] + "' needs a name");
      return false;
    }
    if (!valid_name(w[1])) return false;
    item->name = w[1];
    const std::string& kind = w[0];
    if (kind == "picture") {
      item->kind = ItemKind::kPicture;
      if (w.size() != 4) return usage("picture NAME WIDTH HEIGHT");
      long width = 0, height = 0;
      if (!number(w[2], 1, kMaxPictureSide, "width", &width) ||
          !number(w[3], 1, kMaxPictureSide, "height", &height))
        return false;
      item->width = static_cast<int>(width);
      item->height = static_cast<int>(height);
      return true;
    }
    if (kind == "sound") {
      item->kind = ItemKind::kSound;
      if (!prefixed(item->name, "SOUND_")) return false;
      return parse_sound(w, item);
    }
    if (kind == "font" || kind == "blob") {
      item->kind = kind == "font" ? ItemKind::kFont : ItemKind::kBlob;
      if (item->kind == ItemKind::kFont && !prefixed(item->name, "FNT_")) return false;
      if (w.size() == 4 && w[2] == "file") {
        item->file = w[3];
        return true;
      }
      if (w.size() != 3) return usage(kind + " NAME BYTES | " + kind + " NAME file PATH");
      long bytes = 0;
      if (!number(w[2], 1, kMaxItemBytes, "size", &bytes)) return false;
      item->bytes = static_cast<uint32_t>(bytes);
      return true;
    }
    error("unknown item kind '" + kind + "' (picture, sound, font, blob)");
    return false;
  }

  bool parse_sound(const std::vector<std::string>& w, Item* item) {
    const char* forms = "sound NAME BYTES tone HZ | noise | chirp HZ HZ | twotone HZ HZ | shutter";
    if (w.size() < 4) return usage(forms);
    long bytes = 0;
    // The smallest wave is its 44-byte header and one sample.
    if (!number(w[2], 46, kMaxItemBytes, "size", &bytes)) return false;
    if (bytes % 2 != 0) {
      error("a sound of 16-bit samples has an even size");
      return false;
    }
    item->bytes = static_cast<uint32_t>(bytes);
    long hz0 = 0, hz1 = 0;
    if (w[3] == "tone" && w.size() == 5) {
      item->wave = Wave::kTone;
      if (!number(w[4], 1, kMaxHz, "frequency", &hz0)) return false;
    } else if (w[3] == "noise" && w.size() == 4) {
      item->wave = Wave::kNoise;
    } else if (w[3] == "shutter" && w.size() == 4) {
      item->wave = Wave::kShutter;
    } else if ((w[3] == "chirp" || w[3] == "twotone") && w.size() == 6) {
      item->wave = w[3] == "chirp" ? Wave::kChirp : Wave::kTwoTone;
      if (!number(w[4], 1, kMaxHz, "frequency", &hz0) ||
          !number(w[5], 1, kMaxHz, "frequency", &hz1))
        return false;
    } else {
      return usage(forms);
    }
    item->hz0 = static_cast<int>(hz0);
    item->hz1 = static_cast<int>(hz1);
    return true;
  }

  bool parse_draw(const std::vector<std::string>& w, DrawOp* op) {
    const std::string& k = w[0];
    long v[6] = {};
    auto coords = [&](size_t first, size_t count) {
      for (size_t i = 0; i < count; ++i)
        if (!number(w[first + i], -kMaxPictureSide, kMaxPictureSide, "coordinate", &v[i]))
          return false;
      op->a = static_cast<int>(v[0]);
      op->b = static_cast<int>(v[1]);
      op->c = static_cast<int>(v[2]);
      op->d = static_cast<int>(v[3]);
      op->e = static_cast<int>(v[4]);
      op->f = static_cast<int>(v[5]);
      return true;
    };
    if (k == "fill") {
      op->kind = DrawOp::Kind::kFill;
      if (w.size() != 2) return usage("fill COLOUR");
      return colour(w[1], &op->colour0);
    }
    if (k == "rect" || k == "frame" || k == "line" || k == "ellipse") {
      op->kind = k == "rect"    ? DrawOp::Kind::kRect
                 : k == "frame" ? DrawOp::Kind::kFrame
                 : k == "line"  ? DrawOp::Kind::kLine
                                : DrawOp::Kind::kEllipse;
      if (w.size() != 6) return usage(k + (k == "line" ? " X0 Y0 X1 Y1 COLOUR" : " X Y W H COLOUR"));
      return coords(1, 4) && colour(w[5], &op->colour0);
    }
    if (k == "triangle") {
      op->kind = DrawOp::Kind::kTriangle;
      if (w.size() != 8) return usage("triangle X0 Y0 X1 Y1 X2 Y2 COLOUR");
      return coords(1, 6) && colour(w[7], &op->colour0);
    }
    if (k == "gradient") {
      op->kind = DrawOp::Kind::kGradient;
      if (w.size() != 4 || (w[3] != "vertical" && w[3] != "horizontal"))
        return usage("gradient COLOUR COLOUR vertical|horizontal");
      op->vertical = w[3] == "vertical";
      return colour(w[1], &op->colour0) && colour(w[2], &op->colour1);
    }
    if (k == "checker") {
      op->kind = DrawOp::Kind::kChecker;
      if (w.size() != 4) return usage("checker SIZE COLOUR COLOUR");
      long size = 0;
      if (!number(w[1], 1, kMaxPictureSide, "square size", &size)) return false;
      op->a = static_cast<int>(size);
      return colour(w[2], &op->colour0) && colour(w[3], &op->colour1);
    }
    if (k == "text") {
      op->kind = DrawOp::Kind::kText;
      if (w.size() < 6) return usage("text X Y SCALE COLOUR WORDS");
      for (size_t i = 5; i < w.size(); ++i) op->text += (i > 5 ? " " : "") + w[i];
      if (!coords(1, 2) || !colour(w[4], &op->colour0)) return false;
      long scale = 0;
      if (!number(w[3], 1, 16, "scale", &scale)) return false;
      op->c = static_cast<int>(scale);
      return true;
    }
    error("unknown drawing instruction '" + k + "'");
    return false;
  }

  bool valid_name(const std::string& name) {
    bool ok = std::isupper(static_cast<unsigned char>(name[0]));
    for (char c : name)
      ok = ok && (std::isupper(static_cast<unsigned char>(c)) ||
                  std::isdigit(static_cast<unsigned char>(c)) || c == '_');
    if (!ok) error("'" + name + "' is not a name (A-Z, 0-9 and _, starting with a letter)");
    return ok;
  }

  bool prefixed(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size()) return true;
    error("'" + name + "' must start with " + prefix);
    return false;
  }

  bool number(const std::string& text, long lo, long hi, const char* what, long* out) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
      error(std::string(what) + " '" + text + "' is not a number");
      return false;
    }
    if (value < lo || value > hi) {
      error(std::string(what) + " " + text + " is outside " + std::to_string(lo) + ".." +
            std::to_string(hi));
      return false;
    }
    *out = value;
    return true;
  }

  bool colour(const std::string& text, uint16_t* out) {
    if (text == "key") {
      *out = kColourKey;
      return true;
    }
    unsigned rgb = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, rgb, 16);
    if (text.size() != 7 || text[0] != '#' || ec != std::errc() || end != last) {
      error("colour '" + text + "' is not #RRGGBB or key");
      return false;
    }
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    *out = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return true;
  }

  bool usage(const std::string& form) {
    error("expected: " + form);
    return false;
  }

  const std::string& source_;
  std::vector<std::string>* errors_;
  std::set<std::string> names_;
  int line_ = 0;
  bool picture_open_ = false;
};

}  // namespace

bool parse_manifest(std::string_view text, const std::string& source, Manifest* out,
                    std::vector<std::string>* errors) {
  const size_t before = errors->size();
  Manifest manifest;
  Parser(source, errors).parse(text, &manifest);
  if (errors->size() != before) return false;
  *out = std::move(manifest);
  return true;
}

bool load_manifest(const std::string& path, Manifest* out, std::vector<std::string>* errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors->push_back("cannot read " + path);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_manifest(text.str(), path, out, errors);
}

}  // namespace resimage
