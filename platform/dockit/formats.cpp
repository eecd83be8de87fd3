#include "platform/dockit/formats.h"

#include <gmime/gmime.h>
#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dockit {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool ValidUtf8(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n;) {
    uint8_t c = p[i];
    size_t more;
    if (c < 0x80) more = 0;
    else if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if ((c & 0xF0) == 0xE0) more = 2;
    else if (c >= 0xF0 && c <= 0xF4) more = 3;
    else return false;
    if (more > n - i - 1) return false;
    for (size_t k = 1; k <= more; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Converts to UTF-8; a sequence the source encoding cannot decode becomes U+FFFD, one unit of
// `unit` bytes skipped, so damaged text still shows what can be read.
std::string ToUtf8(const char* from, const uint8_t* data, size_t size, size_t unit) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  std::vector<char> chunk(16384);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
  size_t left = size;
  while (left > 0) {
    char* o = chunk.data();
    size_t room = chunk.size();
    size_t r = iconv(cd, &in, &left, &o, &room);
    out.append(chunk.data(), o - chunk.data());
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // cut short at the end
    out += kReplacement;
    size_t skip = unit < left ? unit : left;
    in += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

// Whether the whole text decodes in `charset`, nothing it cannot read (a sequence cut short at
// the very end is forgiven); the decoded text goes to `out`.
bool Decodes(const char* charset, const uint8_t* data, size_t size, std::u32string* out) {
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> chunk(16384);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    char* o = chunk.data();
    size_t room = chunk.size();
    const size_t r = iconv(cd, &in, &left, &o, &room);
    for (char* p = chunk.data(); p + 4 <= o; p += 4) {
      uint32_t c;
      std::memcpy(&c, p, 4);
      out->push_back(static_cast<char32_t>(c));
    }
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    ok = errno == EINVAL;
    break;
  }
  iconv_close(cd);
  return ok;
}

bool LocaleIs(const char* locale, const char* language) {
  return locale != nullptr && strncasecmp(locale, language, 2) == 0;
}

// Text with neither a byte-order mark nor valid UTF-8 is in a legacy code page; what can be
// told from the bytes and the phone's language decides which:
// - Shift-JIS when it decodes as that and kana make up a fair share of its letters (Japanese
//   text always has them; Chinese text read as Shift-JIS has none);
// - on a phone in Thai, TIS-620 (Windows 874) and in Russian or Ukrainian, Windows 1251, when
//   the text decodes so;
// - GBK (Big5 on a phone in traditional Chinese) when it decodes so, and always on a phone in
//   Chinese, whose damaged text still shows what can be read;
// - else a single-byte Windows code page: 1251 when its letters above ASCII mostly stand next
//   to one another (words of Cyrillic), else 1252 (Western European, accents between ASCII).
const char* LegacyCharset(const uint8_t* data, size_t size, const char* locale) {
  std::u32string decoded;
  if (Decodes("SHIFT_JIS", data, size, &decoded)) {
    size_t wide = 0, kana = 0;
    for (char32_t c : decoded) {
      if (c < 0x80) continue;
      ++wide;
      if (c >= 0x3041 && c <= 0x30FF) ++kana;
    }
    if (wide > 0 && kana * 5 >= wide) return "SHIFT_JIS";
  }
  if (LocaleIs(locale, "th") && Decodes("CP874", data, size, &decoded)) return "CP874";
  if ((LocaleIs(locale, "ru") || LocaleIs(locale, "uk")) && Decodes("CP1251", data, size, &decoded)) return "CP1251";
  const bool big5 = locale && strcasecmp(locale, "zh-tw") == 0;
  const char* chinese = big5 ? "BIG5" : "GBK";
  if (LocaleIs(locale, "zh") || Decodes(chinese, data, size, &decoded)) return chinese;
  size_t high = 0, joined = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] < 0xC0) {
      high += data[i] >= 0x80;
      continue;
    }
    ++high;
    if ((i > 0 && data[i - 1] >= 0xC0) || (i + 1 < size && data[i + 1] >= 0xC0)) ++joined;
  }
  return joined * 2 > high ? "CP1251" : "CP1252";
}

void AppendEscaped(std::string* out, const std::string& text) {
  out->reserve(out->size() + text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '\r':
        *out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        break;
      default:
        // XML allows no other control characters.
        if (c < 0x20 && c != '\n' && c != '\t') break;
        *out += static_cast<char>(c);
    }
  }
}

}  // namespace

std::string TextToXhtml(const uint8_t* data, size_t size, const char* locale) {
  std::string text;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    text = ToUtf8("UTF-8", data + 3, size - 3, 1);
  } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    text = ToUtf8("UTF-16LE", data + 2, size - 2, 2);
  } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    text = ToUtf8("UTF-16BE", data + 2, size - 2, 2);
  } else if (ValidUtf8(data, size)) {
    text.assign(reinterpret_cast<const char*>(data), size);
  } else {
    text = ToUtf8(LegacyCharset(data, size, locale), data, size, 1);
  }
  std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>"
      "body{margin:4pt}pre{white-space:pre-wrap;font-family:sans-serif;margin:0}"
      "</style></head><body><pre>";
  AppendEscaped(&page, text);
  page += "</pre></body></html>\n";
  return page;
}

namespace {

struct Part {
  std::string type;      // "image/png"
  std::string charset;
  std::string location;
  std::string cid;
  std::string body;      // transfer encoding undone
};

void CollectPart(GMimeObject* /*parent*/, GMimeObject* object, gpointer user) {
  if (!GMIME_IS_PART(object)) return;
  auto* parts = static_cast<std::vector<Part>*>(user);
  GMimePart* part = GMIME_PART(object);
  Part p;
  GMimeContentType* ct = g_mime_object_get_content_type(object);
  if (ct) {
    const char* t = g_mime_content_type_get_media_type(ct);
    const char* s = g_mime_content_type_get_media_subtype(ct);
    p.type = std::string(t ? t : "") + "/" + (s ? s : "");
    for (char& c : p.type) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const char* cs = g_mime_content_type_get_parameter(ct, "charset");
    if (cs) p.charset = cs;
  }
  if (const char* loc = g_mime_object_get_header(object, "Content-Location")) p.location = loc;
  if (const char* id = g_mime_part_get_content_id(part)) p.cid = id;
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content) {
    GMimeStream* out = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, out);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    if (bytes) p.body.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    g_object_unref(out);
  }
  parts->push_back(std::move(p));
}

std::string Base64(const std::string& in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(in.data());
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < in.size()) {
    uint32_t v = p[i] << 16;
    if (i + 1 < in.size()) v |= p[i + 1] << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
    s->replace(at, from.size(), to);
}

// The archive names its own charset: only the families web pages are saved in go to iconv, so
// a hostile name reaches none of its rarer converters; anything else is read as UTF-8.
bool KnownCharset(const std::string& name) {
  static const char* const kFamilies[] = {"utf-", "iso-8859-", "windows-", "cp125", "gb", "big5",
                                          "shift_jis", "euc-", "koi8-", "us-ascii"};
  if (name.size() > 32) return false;
  for (const char* f : kFamilies)
    if (strncasecmp(name.c_str(), f, strlen(f)) == 0) return true;
  return false;
}

// Only whole quoted attribute values are replaced, so a short location never hits other text.
void ReplaceQuoted(std::string* s, const std::string& value, const std::string& to) {
  if (value.empty()) return;
  for (char q : {'"', '\''}) ReplaceAll(s, q + value + q, q + to + q);
}

}  // namespace

bool ArchiveToHtml(const uint8_t* data, size_t size, std::string* html) {
  static bool initialised = false;
  if (!initialised) {
    g_mime_init();
    initialised = true;
  }
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char*>(data), size);
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  std::vector<Part> parts;
  if (message) {
    g_mime_message_foreach(message, CollectPart, &parts);
    // A single-part archive is its own body.
    if (parts.empty() && message->mime_part) CollectPart(nullptr, message->mime_part, &parts);
    g_object_unref(message);
  }
  g_object_unref(parser);
  g_object_unref(stream);

  const Part* page = nullptr;
  for (const Part& p : parts)
    if (p.type == "text/html") { page = &p; break; }
  if (!page) return false;
  const std::string& cs = page->charset;
  if (cs.empty() || strcasecmp(cs.c_str(), "utf-8") == 0 || !KnownCharset(cs))
    *html = page->body;
  else
    *html = ToUtf8(cs.c_str(), reinterpret_cast<const uint8_t*>(page->body.data()), page->body.size(), 1);
  // The renderer decodes inlined pictures of these types only.
  for (const Part& p : parts) {
    if (p.type != "image/png" && p.type != "image/jpeg" && p.type != "image/gif") continue;
    std::string uri = "data:" + p.type + ";base64," + Base64(p.body);
    ReplaceQuoted(html, p.location, uri);
    if (!p.cid.empty()) ReplaceQuoted(html, "cid:" + p.cid, uri);
  }
  return true;
}

}  // namespace dockit
