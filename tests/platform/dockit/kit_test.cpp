// The kit driven as the documents application drives it.

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "fake_platform.h"
#include "documents.h"
#include "tests/support/temp_dir.h"

namespace dockit_test {
namespace {

std::string ThreePagePdf() {
  return MakePdf({BandPage("1 0 0", "Page one"), BandPage("0 0.6 0", "Page two"),
                  BandPage("0 0 1", "Page three")});
}

TEST(DockitContract, StartPageKeyAndShutDownCallTheRightCallbacksInOrder) {
  FakePlatform fake;
  fake.files["/a/doc.pdf"] = ThreePagePdf();
  ASSERT_EQ(fake.Start("/a/doc.pdf"), 1);
  const std::vector<std::string> kinds = {
      "AlienMemory_malloc", "AlienEvent_setPicselContext", "AlienScreen_getConfiguration",
      "AlienConfig_ready", "AlienConfig_initialiseAgents", "AlienFile_open", "AlienFile_close",
      "AlienEvent_information", "AlienScreen_update", "AlienScreen_pagesChanged",
      "AlienMemory_free", "AlienDocument_error"};
  std::vector<std::string> start = {
      "AlienMemory_malloc", "AlienEvent_setPicselContext", "AlienScreen_getConfiguration",
      "AlienConfig_ready", "AlienConfig_initialiseAgents", "AlienFile_open /a/doc.pdf",
      "AlienEvent_information 65537", "AlienScreen_update 320x240 0,0",
      "AlienScreen_pagesChanged 1/3", "AlienEvent_information 65542"};
  EXPECT_EQ(fake.CallsOf(kinds), start);

  fake.calls.clear();
  EXPECT_EQ(fake.Key(PicselKeyNextPage), 1);
  EXPECT_EQ(fake.CallsOf(kinds),
            (std::vector<std::string>{"AlienScreen_update 320x240 0,0", "AlienScreen_pagesChanged 2/3"}));

  fake.calls.clear();
  EXPECT_EQ(fake.ShutDown(), 1);
  EXPECT_EQ(fake.CallsOf(kinds), (std::vector<std::string>{"AlienFile_close", "AlienMemory_free"}));
  EXPECT_EQ(fake.mallocs, 1);
  EXPECT_EQ(fake.frees, 1);
  EXPECT_EQ(fake.reallocs, 0);
  EXPECT_EQ(fake.open_files, 0);
  EXPECT_EQ(fake.most_open_files, 1);
  for (int flags : fake.open_flags) EXPECT_EQ(flags, PicselFileFlagReadOnly);
  for (const std::string& c : fake.calls) {
    EXPECT_NE(c, "AlienFile_write");
    EXPECT_NE(c.rfind("AlienFile_find", 0), 0u) << c;
  }
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

double Psnr(const std::string& a, const std::string& b) {
  CommandResult r = Shell("compare -metric PSNR '" + a + "' '" + b + "' null:");
  if (r.output.find("inf") != std::string::npos) return 1000;
  return std::atof(r.output.c_str());
}

// Pages at the screen's width, judged against poppler at the same width (its top 240 rows).
TEST(DockitRendering, PdfPagesAtScreenWidthMatchPoppler) {
  testsupport::TempDir dir;
  std::string pdf = dir.WriteFile("three.pdf", ThreePagePdf());
  ASSERT_EQ(Shell("qpdf --check '" + pdf + "'").status, 0);
  CommandResult info = Shell("pdfinfo '" + pdf + "'");
  ASSERT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;

  FakePlatform fake;
  fake.files["/a/three.pdf"] = ThreePagePdf();
  fake.Start("/a/three.pdf");
  ASSERT_EQ(fake.pages, 3);
  constexpr double kFloorDb = 24;  // measured 27.3: anti-aliasing and the substituted title font differ
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    if (page > 1) {
      ASSERT_EQ(fake.Key(PicselKeyNextPage), 1);
    }
    ASSERT_EQ(fake.page, page);
    std::string ours = dir.WriteFile("ours.ppm", FrameToPpm(fake.LastFrame()));
    std::string ref = dir / "ref";
    ASSERT_EQ(Shell("pdftoppm -r 72 -scale-to-x 320 -scale-to-y -1 -f " + std::to_string(page) + " -l " +
                  std::to_string(page) + " -singlefile '" + pdf + "' '" + ref + "'").status, 0);
    ASSERT_EQ(Shell("convert '" + ref + ".ppm' -crop 320x240+0+0 +repage '" + ref + "-top.ppm'").status, 0);
    double db = Psnr(ours, ref + "-top.ppm");
    EXPECT_GT(db, kFloorDb) << "page " << page;
    // The page's colour band is where the reference has it.
    uint16_t top = fake.LastFrame().at(160, 10);
    uint16_t want[] = {0xF800, 0x04C0, 0x001F};
    EXPECT_EQ(top & 0xF81F, want[page - 1] & 0xF81F) << std::hex << top;
  }
  EXPECT_EQ(fake.Key(PicselKeyNextPage), 0);  // no page after the last
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

int DarkPixels(const Frame& f, int x0, int x1) {
  int n = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = x0; x < x1; ++x) {
      uint16_t p = f.at(x, y);
      if (((p >> 11) & 31) < 12 && ((p >> 5) & 63) < 24 && (p & 31) < 12) ++n;
    }
  return n;
}

std::string LongHtml() {
  std::string html = "<html><head><title>t</title></head><body><h1>Reflow</h1>";
  for (int i = 0; i < 12; ++i) {
    html += "<p>Paragraph " + std::to_string(i) + ".";
    for (int w = 0; w < 60; ++w) html += " words of ordinary running text";
    html += "</p>";
  }
  return html + "</body></html>";
}

// Reflowed to the screen: more, narrower pages, and no line runs off the screen's right edge.
TEST(DockitRendering, HtmlReflowedToTheScreenWidth) {
  {
  FakePlatform fake;
  fake.files["/a/long.html"] = LongHtml();
  fake.Start("/a/long.html");
  ASSERT_TRUE(fake.errors.empty());
  int unreflowed = fake.pages;
  ASSERT_GE(unreflowed, 1);
  ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth), 1);
  fake.Settle();
  int reflowed = fake.pages;
  EXPECT_GT(reflowed, unreflowed);
  for (int page = 1; page <= reflowed && page <= 8; ++page) {
    SCOPED_TRACE(page);
    if (page > 1) {
      ASSERT_EQ(fake.Key(PicselKeyNextPage), 1);
    }
    const Frame& f = fake.LastFrame();
    EXPECT_GT(DarkPixels(f, 0, 320), 500);           // text there
    EXPECT_GT(DarkPixels(f, 240, 316), 20);          // laid out across the screen
    EXPECT_EQ(DarkPixels(f, 317, 320), 0);           // and wrapped before its edge
  }
  // Turned a quarter, the text is laid out again along the narrow side: its lines run down
  // the screen from the top and wrap before the bottom edge, none cut off; turned back, the
  // pages are those of the wide side again.
  ASSERT_EQ(PicselScreen_rotate(fake.context, PicselRotation90), 1);
  fake.Settle();
  EXPECT_NE(fake.pages, reflowed);
  const Frame& turned = fake.LastFrame();
  int line_ends = 0, text = 0;
  for (int y = 0; y < turned.height; ++y) {
    for (int x = 0; x < turned.width; ++x) {
      const uint16_t p = turned.at(x, y);
      const bool dark = ((p >> 11) & 31) < 12 && ((p >> 5) & 63) < 24 && (p & 31) < 12;
      text += dark;
      line_ends += dark && y >= turned.height - 3;
    }
  }
  EXPECT_GT(text, 500);
  EXPECT_EQ(line_ends, 0);
  ASSERT_EQ(PicselScreen_rotate(fake.context, PicselRotation180), 1);
  fake.Settle();
  EXPECT_EQ(fake.pages, reflowed);
  }
  // A PDF keeps its own layout.
  FakePlatform pdf;
  pdf.files["/a/p.pdf"] = ThreePagePdf();
  pdf.Start("/a/p.pdf");
  EXPECT_EQ(PicselFlowMode_set(pdf.context, FlowMode_FitScreenWidth), 0);
  EXPECT_EQ(PicselFlowMode_set(pdf.context, FlowMode_Normal), 1);
}

std::string Converted(const std::string& utf8, const char* to) {
  testsupport::TempDir dir;
  std::string in = dir.WriteFile("in.txt", utf8);
  CommandResult r = Shell(std::string("iconv -f UTF-8 -t ") + to + " '" + in + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// One text in each encoding the kit reads gives the same frame.
TEST(DockitRendering, TextInEveryEncodingGivesTheSameFrame) {
  const std::string text = "Hello \u4E2D\u6587 \u4F60\u597D \u4E16\u754C\nSize \u5927\u5C0F 123 <a&b>\n";
  struct Case { const char* name; std::string bytes; const char* locale; };
  const Case cases[] = {
      {"UTF-8", text, "en-gb"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text, "en-gb"},
      {"UTF-16 little-endian with a mark", "\xFF\xFE" + Converted(text, "UTF-16LE"), "en-gb"},
      {"UTF-16 big-endian with a mark", "\xFE\xFF" + Converted(text, "UTF-16BE"), "en-gb"},
      {"GBK in zh-cn", Converted(text, "GBK"), "zh-cn"},
      {"Big5 in zh-tw", Converted(text, "BIG5"), "zh-tw"},
  };
  std::vector<uint16_t> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.locale = c.locale;
    fake.files["/a/t.txt"] = c.bytes;
    fake.Start("/a/t.txt");
    ASSERT_TRUE(fake.errors.empty());
    ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth), 1);
    fake.Settle();
    const Frame& f = fake.LastFrame();
    EXPECT_GT(DarkPixels(f, 0, 320), 100);
    if (first.empty()) first = f.pixels;
    else EXPECT_TRUE(f.pixels == first);
  }
  // The locale picks the legacy encoding: Big5 read as GBK is other text.
  FakePlatform fake;
  fake.locale = "zh-cn";
  fake.files["/a/t.txt"] = Converted(text, "BIG5");
  fake.Start("/a/t.txt");
  PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth);
  fake.Settle();
  EXPECT_FALSE(fake.LastFrame().pixels == first);
}

// Text in a legacy code page other than the Chinese ones is told by its bytes or the phone's
// language, never read as GBK: each gives the frame of the same text in UTF-8.
TEST(DockitRendering, LegacyCodePagesAreToldApart) {
  struct Case { const char* name; std::string text; const char* charset; const char* locale; };
  const Case cases[] = {
      {"Windows 1252 on a phone in English", "Caf\u00E9 na\u00EFve fa\u00E7ade, \u00FCber die Stra\u00DFe\n",
       "CP1252", "en-gb"},
      {"Windows 1251 on a phone in English",
       "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! \u041A\u0430\u043A \u0434\u0435\u043B\u0430?\n",
       "CP1251", "en-gb"},
      {"Shift-JIS on a phone in English", "\u3053\u3093\u306B\u3061\u306F \u4E16\u754C\u3002\u30AB\u30BF\u30AB\u30CA\n",
       "SHIFT_JIS", "en-gb"},
      {"Windows 874 on a phone in Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A\n", "CP874", "th-th"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> frames[2];
    const std::string bytes[2] = {c.text, Converted(c.text, c.charset)};
    ASSERT_NE(bytes[0], bytes[1]);
    for (int i = 0; i < 2; ++i) {
      FakePlatform fake;
      fake.locale = c.locale;
      fake.files["/a/t.txt"] = bytes[i];
      fake.Start("/a/t.txt");
      ASSERT_TRUE(fake.errors.empty());
      ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth), 1);
      fake.Settle();
      frames[i] = fake.LastFrame().pixels;
      EXPECT_GT(DarkPixels(fake.LastFrame(), 0, 320), 40);
    }
    EXPECT_TRUE(frames[0] == frames[1]);
  }
}

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 63));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 63));
    s += static_cast<char>(0x80 | (c & 63));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 63));
    s += static_cast<char>(0x80 | ((c >> 6) & 63));
    s += static_cast<char>(0x80 | (c & 63));
  }
  return s;
}

// One letter from every 64 code points up to U+2FFFF (no surrogates, no private use): well
// over a hundred scripts, more fallback fonts than the arena holds.
std::string EveryScriptLine() {
  std::string line;
  for (char32_t c = 0x105; c < 0x30000; c += 0x40) {
    if ((c >= 0xD800 && c < 0xF900)) continue;
    line += Utf8Of(c) + " ";
  }
  return line + "\n";
}

// Every Big5 character, in one line.
std::string EveryBig5Character() {
  std::string text;
  for (int hi = 0xA1; hi <= 0xF9; ++hi)
    for (int lo = 0x40; lo <= 0xFE; ++lo) {
      if (lo > 0x7E && lo < 0xA1) continue;
      text += static_cast<char>(hi);
      text += static_cast<char>(lo);
    }
  return text;
}

// A text mixing more scripts than the fallback fonts the arena has room for shows its page: a
// letter whose font cannot be loaded is drawn as the replacement glyph, the document does not
// fail. Before, the first font that found no room failed the whole document.
TEST(DockitRendering, MixedScriptsBeyondTheFallbackFontsStillShow) {
  const std::string mixed = "Latin \u00E9 \u041F\u0440\u0438\u0432\u0435\u0442 \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 "
                            "\uD55C\uAD6D\uC5B4 \u0645\u0631\u062D\u0628\u0627 \U0001F600 \u05E9\u05DC\u05D5\u05DD "
                            "\u0928\u092E\u0938\u094D\u0924\u0947 \u4E2D\u6587 \u3053\u3093\u306B\u3061\u306F ";
  std::string long_line;
  for (int i = 0; i < 2000; ++i) long_line += mixed;
  struct Case { const char* name; const char* path; std::string bytes; const char* locale; };
  const Case cases[] = {
      {"every script in one line", "/a/scripts.txt", EveryScriptLine(), "en-gb"},
      {"every script in a web page", "/a/scripts.html", "<html><body><p>" + EveryScriptLine() + "</p></body></html>", "en-gb"},
      {"every Big5 character on a phone in traditional Chinese", "/a/big5.txt", EveryBig5Character(), "zh-tw"},
      {"every Big5 character on a phone in simplified Chinese", "/a/big5.txt", EveryBig5Character(), "zh-cn"},
      {"a 280 KB line of eleven scripts", "/a/long.txt", long_line + "\n", "en-gb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool reflow : {false, true}) {
      SCOPED_TRACE(reflow ? "reflowed" : "as laid out");
      FakePlatform fake;
      fake.locale = c.locale;
      fake.files[c.path] = c.bytes;
      fake.Start(c.path);
      ASSERT_TRUE(fake.errors.empty()) << fake.errors[0];
      if (reflow) {
        ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth), 1);
        fake.Settle();
        ASSERT_TRUE(fake.errors.empty()) << fake.errors[0];
      }
      ASSERT_FALSE(fake.frames.empty());
      EXPECT_GT(DarkPixels(fake.LastFrame(), 0, 320), 300);
      EXPECT_EQ(fake.Key(PicselKeyNextPage), fake.pages > 1 ? 1 : 0);
      EXPECT_TRUE(fake.errors.empty());
    }
  }
}

// A letter no font has is drawn as a box in its place in the line (before, it left a gap like a
// space); any such letter gives the same box.
TEST(DockitRendering, LetterNoFontHasIsDrawnAsABox) {
  const std::string texts[] = {"Before \u0378 after\n", "Before \u0379 after\n", "Before   after\n"};
  std::vector<Frame> frames;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    FakePlatform fake;
    fake.files["/a/t.txt"] = text;
    fake.Start("/a/t.txt");
    ASSERT_TRUE(fake.errors.empty());
    ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth), 1);
    fake.Settle();
    frames.push_back(fake.LastFrame());
  }
  EXPECT_TRUE(frames[0].pixels == frames[1].pixels);
  // Inked runs of columns across the line, apart by three blank columns or more: "Before", the
  // box, "after"; a gap leaves two.
  auto runs = [](const Frame& f) {
    int count = 0, blank = 3;
    for (int x = 0; x < f.width; ++x) {
      bool ink = false;
      for (int y = 0; y < f.height && !ink; ++y) ink = f.at(x, y) != 0xFFFF;
      if (ink && blank >= 3) ++count;
      blank = ink ? 0 : blank + 1;
    }
    return count;
  };
  EXPECT_EQ(runs(frames[2]), 2);
  EXPECT_EQ(runs(frames[0]), 3);
}

std::string Base64Of(const std::string& bytes) {
  testsupport::TempDir dir;
  std::string in = dir.WriteFile("b", bytes);
  CommandResult r = Shell("base64 -w 76 '" + in + "'");
  return r.output;
}

// A web archive shows its page with its picture, as the same page with the picture inlined.
TEST(DockitRendering, WebArchiveRendersLikeItsPage) {
  CommandResult png = Shell("convert -size 120x60 xc:'#00ff00' png:-");
  ASSERT_EQ(png.status, 0);
  std::string b64 = Base64Of(png.output);
  std::string inline_b64 = b64;
  inline_b64.erase(std::remove(inline_b64.begin(), inline_b64.end(), '\n'), inline_b64.end());
  auto page = [](const std::string& src) {
    return "<html><body><h1>Archive</h1><p>Text around a picture.</p>\n<img src=\"" + src +
           "\" width=\"120\" height=\"60\"/><p>After it.</p></body></html>\n";
  };
  std::string html = page("data:image/png;base64," + inline_b64);
  std::string qp = page("pic.png");
  for (size_t at = qp.find('='); at != std::string::npos; at = qp.find('=', at + 3)) qp.replace(at, 1, "=3D");
  std::string mht =
      "From: <Saved by a browser>\r\nSubject: page\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/related; boundary=\"----=_B\"; type=\"text/html\"\r\n\r\n"
      "------=_B\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: file:///page.htm\r\n\r\n" +
      qp + "\r\n------=_B\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Location: pic.png\r\n\r\n" + b64 + "\r\n------=_B--\r\n";

  std::vector<std::vector<uint16_t>> frames;
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"/a/p.html", html},
                                    {"/a/p.mht", mht}, {"/a/p.MHTML", mht}}) {
    SCOPED_TRACE(name);
    FakePlatform fake;
    fake.files[name] = bytes;
    fake.Start(name);
    ASSERT_TRUE(fake.errors.empty());
    ASSERT_FALSE(fake.frames.empty());
    frames.push_back(fake.LastFrame().pixels);
    int green = 0;
    for (uint16_t p : fake.LastFrame().pixels) green += p == 0x07E0;
    EXPECT_GT(green, 200) << "the picture is shown";
  }
  EXPECT_TRUE(frames[1] == frames[0]);
  EXPECT_TRUE(frames[2] == frames[0]);
}

// Three thousand inline pictures of 64 x 64: the page's drawing holds 36 MB of them.
std::string HeavyPicturePage() {
  std::string one = "q 64 0 0 64 10 10 cm BI /W 64 /H 64 /CS /RGB /BPC 8 ID\n" +
                    std::string(64 * 64 * 3, '\x80') + "\nEI Q\n";
  std::string content;
  for (int i = 0; i < 3000; ++i) content += one;
  uLongf size = compressBound(content.size());
  std::string packed(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                      reinterpret_cast<const Bytef*>(content.data()), content.size(), 6), Z_OK);
  packed.resize(size);
  PdfBuilder heavy;
  int catalog = heavy.Add("<< /Type /Catalog /Pages 2 0 R >>");
  heavy.Add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  heavy.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  heavy.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
  heavy.AddStream("", BandPage("1 0 0", "Light"));
  heavy.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 0 R >>");
  heavy.AddStream("/Filter /FlateDecode", packed);
  return heavy.Finish(catalog);
}

struct ErrorCase {
  const char* name;
  const char* path;
  std::string bytes;
  int error;  // 0: opens
};

TEST(DockitErrors, EachDocumentFailureIsReportedAndTheKitStaysUsable) {
  testsupport::TempDir dir;
  std::string plain = dir.WriteFile("plain.pdf", ThreePagePdf());
  std::string locked = dir / "locked.pdf";
  ASSERT_EQ(Shell("qpdf --encrypt user owner 256 -- '" + plain + "' '" + locked + "'").status, 0);
  std::string encrypted = Shell("cat '" + locked + "'").output;
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 251);
  const ErrorCase cases[] = {
      {"password", "/a/locked.pdf", encrypted, PicselDocumentError_DocumentPasswordProtected},
      {"truncated", "/a/cut.pdf", ThreePagePdf().substr(0, 60), PicselDocumentError_DocumentTranslationFailed},
      {"garbage", "/a/junk.pdf", garbage, PicselDocumentError_DocumentTranslationFailed},
      {"empty pdf", "/a/empty.pdf", "", PicselDocumentError_DocumentTranslationFailed},
      {"empty archive", "/a/empty.mht", "", PicselDocumentError_DocumentTranslationFailed},
      {"archive without a page", "/a/none.mht", "Subject: x\r\n\r\nno html here\r\n",
       PicselDocumentError_DocumentTranslationFailed},
      {"missing file", "/a/gone.pdf", "", PicselDocumentError_DocumentTranslationFailed},
      {"word", "/a/letter.doc", ThreePagePdf(), PicselDocumentError_AgentMatchFailed},
      {"excel", "/a/sheet.XLS", ThreePagePdf(), PicselDocumentError_AgentMatchFailed},
      {"powerpoint", "/a/slides.ppt", ThreePagePdf(), PicselDocumentError_AgentMatchFailed},
      {"no extension", "/a/README", "text", PicselDocumentError_AgentMatchFailed},
      {"empty text", "/a/empty.txt", "", 0},
      {"picture past the arena", "/a/heavy.pdf", HeavyPicturePage(), PicselError_OutOfMemory},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    if (std::string(c.name) != "missing file") fake.files[c.path] = c.bytes;
    ASSERT_EQ(fake.Start(c.path), 1);
    if (c.error == 0) {
      EXPECT_TRUE(fake.errors.empty());
      EXPECT_EQ(fake.pages, 1);
    } else if (std::string(c.name) == "picture past the arena") {
      // The light first page shows; turning to the picture fails and the first page stays.
      ASSERT_TRUE(fake.errors.empty());
      size_t frames = fake.frames.size();
      EXPECT_EQ(fake.Key(PicselKeyNextPage), 1);
      EXPECT_EQ(fake.errors, std::vector<int>{c.error});
      EXPECT_EQ(fake.frames.size(), frames);
      EXPECT_EQ(fake.page, 1);
      EXPECT_EQ(fake.Key(PicselKeyZoomIn), 1);  // the first page is still there to zoom
      EXPECT_EQ(fake.frames.size(), frames + 1);
      EXPECT_EQ(fake.page, 1);
    } else {
      EXPECT_EQ(fake.errors, std::vector<int>{c.error});
      EXPECT_TRUE(fake.frames.empty());
      EXPECT_EQ(fake.Key(PicselKeyNextPage), 0);
    }
    EXPECT_EQ(fake.ShutDown(), 1);
    EXPECT_EQ(fake.frees, 1);
    EXPECT_EQ(fake.open_files, 0);
    EXPECT_EQ(fake.reallocs, 0);
  }
}

// With no agent for the document the kit opens nothing.
TEST(DockitErrors, NoAgentsOpensNothing) {
  FakePlatform fake;
  fake.agents = false;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  ASSERT_EQ(fake.Start("/a/p.pdf"), 1);
  EXPECT_EQ(fake.errors, std::vector<int>{PicselDocumentError_AgentMatchFailed});
  EXPECT_TRUE(fake.CallsOf({"AlienFile_open"}).empty());
  EXPECT_EQ(fake.ShutDown(), 1);
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

bool Red(uint16_t p) { return ((p >> 11) & 31) > 24 && ((p >> 5) & 63) < 16 && (p & 31) < 8; }

TEST(DockitKeys, ZoomIsRefusedAtBothLimits) {
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  for (auto [key, limit] : {std::pair{PicselKeyZoomIn, "largest"}, {PicselKeyZoomOut, "smallest"}}) {
    SCOPED_TRACE(limit);
    int steps = 0;
    while (fake.Key(key) == 1 && steps < 100) ++steps;
    EXPECT_GT(steps, 5);
    EXPECT_LT(steps, 100);
    size_t frames = fake.frames.size();
    fake.events.clear();
    EXPECT_EQ(fake.Key(key), 0);  // at the limit: refused, nothing redrawn
    EXPECT_EQ(fake.frames.size(), frames);
    EXPECT_EQ(fake.events, std::vector<int>{AlienInformation_ZoomLimitReached});
  }
  // From 10% the page is a small picture in the middle of the background.
  const Frame& f = fake.LastFrame();
  EXPECT_EQ(f.at(2, 2), 0x0000);
  EXPECT_EQ(f.at(160, 120) == 0x0000, false);
}

TEST(DockitKeys, RotationsTurnThePage) {
  struct Case { int rotation; int answer; int red_x, red_y; };
  // The page's red band is its top: after a quarter turn clockwise it stands on the right.
  const Case cases[] = {
      {PicselRotation90, 1, 316, 120}, {PicselRotation180, 1, -1, -1},
      {PicselRotation270, 1, 3, 120},  {PicselRotation0, 1, 160, 5},
      {0, 0, 160, 5},                  {90, 0, 160, 5},
      {PicselRotation0 - 1, 0, 160, 5}, {PicselRotation270 + 1, 0, 160, 5},
  };
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    size_t frames = fake.frames.size();
    EXPECT_EQ(PicselScreen_rotate(fake.context, static_cast<PicselRotation>(c.rotation)), c.answer);
    fake.Settle();
    EXPECT_EQ(fake.frames.size(), frames + c.answer);
    const Frame& f = fake.LastFrame();
    if (c.red_x >= 0) {
      EXPECT_TRUE(Red(f.at(c.red_x, c.red_y))) << std::hex << f.at(c.red_x, c.red_y);
    } else {
      // Upside down at the page's width: the screen shows the foot of the page, no band.
      int red = 0;
      for (uint16_t p : f.pixels) red += Red(p);
      EXPECT_EQ(red, 0);
    }
  }
  // The rotate key turns a quarter clockwise from where it is.
  EXPECT_EQ(fake.Key(PicselKeyRotate), 1);
  EXPECT_TRUE(Red(fake.LastFrame().at(316, 120)));
}

TEST(DockitKeys, PanningMovesTheViewAndCrossesPages) {
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  EXPECT_EQ(fake.Key(PicselKeyPanUp), 0);  // the top of the first page
  EXPECT_EQ(fake.Key(PicselKeyPanDown), 1);
  // The band moved up by the pan amount (30 pixels).
  EXPECT_TRUE(Red(fake.LastFrame().at(160, 0)));
  EXPECT_FALSE(Red(fake.LastFrame().at(160, 30)));
  int turns = 0;
  while (fake.page == 1 && turns < 20 && fake.Key(PicselKeyPanDown) == 1) ++turns;
  EXPECT_EQ(fake.page, 2);  // panned past the foot onto the next page, at its top
  EXPECT_TRUE(Red(fake.LastFrame().at(160, 5)) == false);
  EXPECT_EQ(fake.LastFrame().at(160, 5) & 0x07E0, 0x04C0 & 0x07E0);
  EXPECT_EQ(fake.Key(PicselKeyPanUp), 1);  // and back onto the first page's foot
  EXPECT_EQ(fake.page, 1);
  // Left and right: the page is as wide as the screen, nothing to pan to.
  EXPECT_EQ(fake.Key(PicselKeyPanLeft), 0);
  EXPECT_EQ(fake.Key(PicselKeyZoomIn), 1);
  EXPECT_EQ(fake.Key(PicselKeyPanLeft), 1);
}

TEST(DockitKeys, PageMapDrawnOverThePage) {
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  ASSERT_EQ(fake.Key(PicselKeyPanDown), 1);  // the map shows where the view is, off the page's top
  std::vector<uint16_t> plain = fake.LastFrame().pixels;
  EXPECT_EQ(PicselThumbnail_show(fake.context), 0);  // no map mode chosen yet
  PicselThumbnail_mode(fake.context, Thumbnail_DocumentMap, 0);
  EXPECT_EQ(PicselThumbnail_show(fake.context), 1);
  fake.Settle();
  const Frame& f = fake.LastFrame();
  int differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) differ += f.pixels[i] != plain[i];
  EXPECT_GT(differ, 100);
  EXPECT_TRUE(Red(f.at(300, 6)) || f.at(300, 6) != plain[6 * 320 + 300]);
  // Only the top right corner changed.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (f.at(x, y) != plain[y * 320 + x]) {
        ASSERT_GT(x, 240);
        ASSERT_LT(y, 70);
      }
  EXPECT_EQ(PicselThumbnail_hide(fake.context), 1);
  fake.Settle();
  EXPECT_TRUE(fake.LastFrame().pixels == plain);
}

// The map is not drawn while the page's top left corner is in view, where it would hide the
// ends of the first lines: on text laid out to the screen (wholly on it) and at the top of a
// page that runs on below the screen. Zoomed in or panned down, it shows where the view is.
TEST(DockitKeys, PageMapOnlyOnceTheViewLeavesThePageTop) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Line " + std::to_string(i) + " of plain text, long enough to reach the right edge.\n";
  FakePlatform fake;
  fake.files["/a/t.txt"] = text;
  fake.Start("/a/t.txt");
  ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_FitScreenWidth), 1);
  fake.Settle();
  const std::vector<uint16_t> plain = fake.LastFrame().pixels;
  PicselThumbnail_mode(fake.context, Thumbnail_DocumentMap, 0);
  ASSERT_EQ(PicselThumbnail_show(fake.context), 1);
  fake.Settle();
  EXPECT_TRUE(fake.LastFrame().pixels == plain);
  auto map_frame = [&] {
    int red = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 240; x < 320; ++x) red += Red(fake.LastFrame().at(x, y));
    return red;
  };
  ASSERT_EQ(fake.Key(PicselKeyZoomIn), 1);
  EXPECT_GT(map_frame(), 20) << "the map's frame of the view";

  // As laid out (A4 at the screen's width) the page runs on below: at its top no map, panned
  // down the map; back at the top, none again.
  ASSERT_EQ(PicselFlowMode_set(fake.context, FlowMode_Normal), 1);
  fake.Settle();
  ASSERT_EQ(fake.Key(PicselKeyFitWidth), 1);
  EXPECT_EQ(map_frame(), 0);
  ASSERT_EQ(fake.Key(PicselKeyPanDown), 1);
  EXPECT_GT(map_frame(), 20);
  ASSERT_EQ(fake.Key(PicselKeyPanUp), 1);
  EXPECT_EQ(map_frame(), 0);
}

TEST(DockitKeys, ScreenCaptureIsTheFrameInUyvy) {
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  std::vector<uint8_t> buf(153600);
  EXPECT_EQ(PicselApp_screenCapture(fake.context, buf.data(), 153600, PicselScreenFormat_b5g6r5), 0);
  EXPECT_EQ(PicselApp_screenCapture(fake.context, buf.data(), 153599, PicselScreenFormat_uyvy), 0);
  ASSERT_EQ(PicselApp_screenCapture(fake.context, buf.data(), 153600, PicselScreenFormat_uyvy), 1);
  const Frame& f = fake.LastFrame();
  int worst = 0;
  for (int i = 0; i < 320 * 240; ++i) {
    uint16_t p = f.pixels[i];
    double r = ((p >> 11) & 31) * 255.0 / 31, g = ((p >> 5) & 63) * 255.0 / 63, b = (p & 31) * 255.0 / 31;
    double luma = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    int y = buf[(i / 2) * 4 + 1 + (i % 2) * 2];
    worst = std::max(worst, static_cast<int>(std::lround(std::abs(y - luma))));
  }
  EXPECT_LE(worst, 2);
  // Red's chroma: V well above the middle, U below it.
  EXPECT_GT(buf[2], 200);
  EXPECT_LT(buf[0], 128);
}

TEST(DockitKeys, HiddenKitDrawsNothingUntilExposed) {
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  size_t frames = fake.frames.size();
  EXPECT_EQ(PicselApp_hidden(fake.context), 1);
  EXPECT_EQ(fake.Key(PicselKeyNextPage), 1);
  EXPECT_EQ(fake.frames.size(), frames);
  EXPECT_EQ(fake.page, 2);
  EXPECT_EQ(PicselApp_exposed(fake.context), 1);
  EXPECT_EQ(fake.frames.size(), frames + 1);
  EXPECT_EQ(fake.LastFrame().at(160, 5) & 0x07E0, 0x04C0 & 0x07E0);
}

// The kit works only in the platform's calls, one timer at a time, in bounded slices: a page of
// many drawing commands takes several slices, each of which returns.
TEST(DockitContract, HeavyPageIsDrawnInSeveralSlicesOnOneTimer) {
  std::string busy = "0 0 0 rg\n";
  for (int i = 0; i < 40000; ++i)
    busy += std::to_string(i % 590) + " " + std::to_string((i * 7) % 830) + " 3 3 re f\n";
  FakePlatform fake;
  fake.files["/a/busy.pdf"] = MakePdf({busy});
  PicselFileCommand command = {"/a/busy.pdf", 0, ""};
  ASSERT_EQ(PicselApp_start(nullptr, &command, Picsel_EntryPoint_FileViewer(), 0), 1);
  EXPECT_TRUE(fake.frames.empty());  // nothing is opened inside the start call
  int slices = fake.Settle();
  ASSERT_EQ(fake.frames.size(), 1u);
  EXPECT_GE(slices, 4);
  // Every expiry was answered by at most one new request.
  int requests = static_cast<int>(fake.CallsOf({"AlienTimer_request"}).size());
  EXPECT_EQ(requests, slices);
  // A stale reference does nothing.
  EXPECT_EQ(PicselApp_timerExpiry(fake.context, fake.timer_ref + 5), 0);
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

// A page's outside references reach no file but the pictures it names beside itself, and those
// only through the platform: not the host's folders, not style sheets, frames, other folders or
// other schemes.
TEST(DockitContract, HtmlReferencesReachOnlyPicturesBesideThePage) {
  testsupport::TempDir dir;
  CommandResult png = Shell("convert -size 200x100 xc:'#00ff00' '" + (dir / "pic.png") + "'");
  ASSERT_EQ(png.status, 0);
  dir.WriteFile("style.css", "body { background: #00ff00 }");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.str().c_str()), 0);
  FakePlatform fake;
  fake.files["/a/p.html"] =
      "<html><head><link rel=\"stylesheet\" href=\"style.css\"/></head><body>"
      "<p>Text</p><img src=\"pic.png\"/><img src=\"file:///etc/hostname\"/><img src=\"../b/up.png\"/>"
      "<img src=\"/b/up.png\"/><iframe src=\"/a/other.html\"></iframe></body></html>";
  fake.files["/a/style.css"] = "body { background: #00ff00 }";
  fake.files["/b/up.png"] = png.output;
  fake.files["/a/other.html"] = "<html><body style=\"background: #00ff00\"></body></html>";
  fake.Start("/a/p.html");
  ASSERT_EQ(chdir(old), 0);
  // The renderer hands over names cleaned of their leading "/": "/b/up.png" is looked for in
  // the page's folder too, never on the card.
  EXPECT_EQ(fake.CallsOf({"AlienFile_open"}),
            (std::vector<std::string>{"AlienFile_open /a/p.html", "AlienFile_open /a/pic.png",
                                      "AlienFile_open /a/b/up.png"}));
  ASSERT_EQ(fake.frames.size(), 1u);
  int green = 0;
  for (uint16_t p : fake.LastFrame().pixels) green += p == 0x07E0;
  EXPECT_EQ(green, 0);
  EXPECT_EQ(fake.open_files, 0);
}

// Pictures a web page names in its own folder, or a folder below it, are drawn as the same page
// with them inlined; one past the bounds (the bytes read for the document, the pixels of one
// picture) leaves the rest of the page as it was.
TEST(DockitRendering, PicturesBesideAWebPageAreDrawn) {
  auto picture = [](const std::string& args) {
    CommandResult r = Shell("convert " + args);
    EXPECT_EQ(r.status, 0);
    return r.output;
  };
  const std::string green = picture("-size 120x60 xc:'#00ff00' png:-");
  const std::string blue = picture("-size 100x40 xc:'#0000ff' -quality 95 jpg:-");
  const std::string noise = picture("-size 900x700 xc: +noise Random png:-");  // past the bytes
  const std::string wide = picture("-size 2000x1100 xc:'#00ff00' png:-");      // past the pixels
  ASSERT_GT(noise.size(), 1536u << 10);
  ASSERT_LT(wide.size(), 100u << 10);
  auto page = [](const std::string& first, const std::string& second) {
    return "<html><body><h1>Pictures</h1><img src=\"" + first + "\" width=\"120\" height=\"60\"/><p>Between.</p>"
           "<img src=\"" + second + "\" width=\"100\" height=\"40\"/><p>After.</p></body></html>";
  };
  auto render = [](const std::map<std::string, std::string>& files, const std::string& path) {
    FakePlatform fake;
    fake.files = files;
    fake.Start(path);
    EXPECT_TRUE(fake.errors.empty());
    EXPECT_FALSE(fake.frames.empty());
    return fake.frames.empty() ? std::vector<uint16_t>() : fake.LastFrame().pixels;
  };
  auto count = [](const std::vector<uint16_t>& pixels, uint16_t colour) {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
  };
  const std::vector<uint16_t> inlined = render(
      {{"/a/in.html", page("data:image/png;base64," + Base64Of(green), "data:image/jpeg;base64," + Base64Of(blue))}},
      "/a/in.html");
  ASSERT_GT(count(inlined, 0x07E0), 200);

  const std::vector<uint16_t> beside = render({{"/a/Other files/page.html", page("pic.png", "img/blue.jpg")},
                                               {"/a/Other files/pic.png", green},
                                               {"/a/Other files/img/blue.jpg", blue}},
                                              "/a/Other files/page.html");
  EXPECT_TRUE(beside == inlined);

  struct Case { const char* name; std::string bytes; };
  const Case past[] = {{"past the bytes read for the document", noise}, {"past the pixels of a picture", wide}};
  for (const Case& c : past) {
    SCOPED_TRACE(c.name);
    const std::vector<uint16_t> shown = render({{"/a/page.html", page("big.png", "blue.jpg")},
                                                {"/a/big.png", c.bytes},
                                                {"/a/blue.jpg", blue}},
                                               "/a/page.html");
    EXPECT_EQ(count(shown, 0x07E0), 0);
    EXPECT_GT(count(shown, 0x001F) + count(shown, 0x001E) + count(shown, 0x003F), 1000) << "the other picture";
  }
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

TEST(DockitKeys, EveryKeyAnswersAsTheHostExpects) {
  struct Case { PicselKeyCode key; int answer; int page; const char* what; };
  // Run in order on a three-page PDF at the screen's width, starting on page 1.
  const Case cases[] = {
      {PicselKeyPreviousPage, 0, 1, "no page before the first"},
      {PicselKeyLastPage, 1, 3, "last page"},
      {PicselKeyNextPage, 0, 3, "no page after the last"},
      {PicselKeyFirstPage, 1, 1, "first page"},
      {PicselKeyFitHeight, 1, 1, "whole height: the page narrower than the screen"},
      {PicselKeyFitWidth, 1, 1, "back to the width"},
      {PicselKeyFitPage, 1, 1, "whole page"},
      {PicselKeyFullScreenToggle, 1, 1, "full screen"},
      {PicselKeyGotoPage, 0, 1, "no page number to go to"},
      {PicselKeySelect, 0, 1, "nothing to select"},
      {PicselKeyNone, 0, 1, "no key"},
      {static_cast<PicselKeyCode>(65538), 0, 1, "below the key codes"},
      {static_cast<PicselKeyCode>(65560), 0, 1, "above the key codes"},
  };
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fake.Key(c.key), c.answer);
    EXPECT_EQ(fake.page, c.page);
    if (c.key == PicselKeyFitHeight || c.key == PicselKeyFitPage) {
      EXPECT_EQ(fake.LastFrame().at(20, 120), 0x0000);     // background beside the page
      EXPECT_TRUE(Red(fake.LastFrame().at(160, 3)));        // the page's top on screen
      EXPECT_NE(fake.LastFrame().at(160, 236), 0x0000);     // and its foot
    }
    if (c.key == PicselKeyFitWidth) {
      EXPECT_NE(fake.LastFrame().at(2, 120), 0x0000);
    }
  }
}

// The TV screen: the configuration's size is the frame's; a resize lays the frames out anew.
TEST(DockitKeys, ScreenSizeFollowsConfigurationAndResize) {
  FakePlatform fake;
  fake.screen_width = 640;
  fake.screen_height = 480;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.Start("/a/p.pdf");
  ASSERT_EQ(fake.LastFrame().width, 640);
  ASSERT_EQ(fake.LastFrame().height, 480);
  std::vector<uint8_t> buf(640 * 480 * 2);
  EXPECT_EQ(PicselApp_screenCapture(fake.context, buf.data(), 153600, PicselScreenFormat_uyvy), 0);
  EXPECT_EQ(PicselScreen_resize(fake.context, 320, 240, 0, 0), 1);
  fake.Settle();
  EXPECT_EQ(fake.LastFrame().width, 320);
  EXPECT_EQ(fake.LastFrame().height, 240);
  EXPECT_EQ(PicselScreen_resize(fake.context, 0, 240, 0, 0), 0);
  EXPECT_EQ(fake.CallsOf({"AlienScreen_update"}).back(), "AlienScreen_update 320x240 0,0");
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

// The renderer's memory is the arena: opening and drawing a PDF takes next to nothing from the
// process heap beyond what the recording platform keeps (its copies of the frames).
TEST(DockitContract, RendererAllocatesInsideTheArenaOnly) {
  FakePlatform fake;
  fake.files["/a/p.pdf"] = ThreePagePdf();
  fake.calls.reserve(100000);
  fake.frames.reserve(16);
  size_t before = mallinfo2().uordblks;
  fake.Start("/a/p.pdf");
  fake.Key(PicselKeyNextPage);
  fake.Key(PicselKeyZoomIn);
  size_t after = mallinfo2().uordblks;
  size_t frames = 0;
  for (const Frame& f : fake.frames) frames += f.pixels.capacity() * sizeof(uint16_t);
  ASSERT_EQ(fake.frames.size(), 3u);
  EXPECT_LT(after - before, frames + 64 * 1024) << "heap grew by " << after - before;
}

}  // namespace
}  // namespace dockit_test

namespace dockit_test {
namespace {

// An archive's page in its own charset reads as the same page in UTF-8; a charset name the kit
// does not take is read as UTF-8.
TEST(DockitRendering, WebArchiveCharsets) {
  auto archive = [](const std::string& charset, const std::string& body) {
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"B\"\r\n\r\n--B\r\n"
           "Content-Type: text/html; charset=\"" + charset + "\"\r\n\r\n" + body + "\r\n--B--\r\n";
  };
  const std::string utf8 = "<html><body><h1>Caf\xC3\xA9 cr\xC3\xA8me</h1></body></html>";
  const std::string latin1 = "<html><body><h1>Caf\xE9 cr\xE8me</h1></body></html>";
  struct Case { const char* name; std::string bytes; bool same; };
  const Case cases[] = {
      {"utf-8 page", utf8, true},
      {"latin-1 archive", archive("iso-8859-1", latin1), true},
      {"windows-1252 archive", archive("windows-1252", latin1), true},
      {"utf-8 archive", archive("utf-8", utf8), true},
      {"unknown charset read as UTF-8", archive("../../x-nonsense", utf8), true},
      {"latin-1 bytes said to be UTF-8", archive("utf-8", latin1), false},
  };
  std::vector<uint16_t> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    const char* path = first.empty() ? "/a/p.html" : "/a/p.mht";
    fake.files[path] = c.bytes;
    fake.Start(path);
    ASSERT_TRUE(fake.errors.empty());
    ASSERT_FALSE(fake.frames.empty());
    if (first.empty()) first = fake.LastFrame().pixels;
    EXPECT_EQ(fake.LastFrame().pixels == first, c.same);
  }
}

}  // namespace
}  // namespace dockit_test
