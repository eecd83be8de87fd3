// The command parser: one typed line becomes a list of wide words offered to every node.
//
// The line is widened into a buffer of 108 characters and every word is rewritten in a
// scratch area of 1024; text beyond either is cut, never written past. A '%' inside a word
// stands for a blank that does not split it, so a file name with blanks can be typed.

#include "SerialKeyServer/inc/SerialParser.h"

#include "DBGUTL/debug.h"
#include "base/system_label.h"

namespace {

constexpr size_t kWideLine = 108;  // the widened line, terminator included
constexpr size_t kScratch = 1024;  // one rewritten word, terminator included

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The words of a wide line, each with '%' turned into a blank.
wstrvector SplitWords(const char16_t* text) {
  wstrvector words;
  char16_t scratch[kScratch];
  const char16_t* p = text;
  for (;;) {
    while (*p != 0 && IsBlank(*p)) ++p;
    if (*p == 0) break;
    size_t n = 0;
    for (; *p != 0 && !IsBlank(*p); ++p) {
      if (n + 1 < kScratch) scratch[n++] = *p == u'%' ? u' ' : *p;
    }
    words.emplace_back(scratch, n);
  }
  return words;
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

}  // namespace

void CSerialParser::Bind(CParserNode* node) { Nodes.push_back(node); }

void CSerialParser::Parser(const char* line) {
  // Each 8-bit code becomes the wide character of the same value.
  char16_t wide[kWideLine];
  size_t n = 0;
  for (; line[n] != '\0' && n + 1 < kWideLine; ++n) {
    wide[n] = static_cast<unsigned char>(line[n]);
  }
  wide[n] = 0;
  const wstrvector words = SplitWords(wide);

  __PushLabel("SerialKeyServer\\src\\SerialParser", 83, "CSerialParser::Parser()");
  if (words.size() == 1 && words[0] == u"help") {
    OnHelp();
  } else if (!words.empty()) {
    for (CParserNode* node : Nodes) node->Parser(words);
  }
  __PopLabel();
}

void CSerialParser::OnHelp() {
  if (DBG_ON(KSERIAL)) uprint("[SA Command ver.1.0.0]  \r\n");
  if (DBG_ON(KSERIAL)) uprint("{\r\n");
  if (DBG_ON(KSERIAL)) uprint("\thelp \r\n");
  for (CParserNode* node : Nodes) node->PrintCmd();
  if (DBG_ON(KSERIAL)) uprint("}\r\n");
}

bool IsCommand(const wstrvector& words, size_t count, const char16_t* word) {
  return words.size() == count && !words.empty() && words[0] == word;
}

const std::u16string& WordAt(const wstrvector& words, size_t index) {
  static const std::u16string kNone;
  return index < words.size() ? words[index] : kNone;
}

UINT32 ReadNumber(const std::u16string& word, int base) {
  size_t i = 0;
  while (i < word.size() && IsBlank(word[i])) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == u'+' || word[i] == u'-')) negative = word[i++] == u'-';
  if (base == 16 && i + 2 < word.size() && word[i] == u'0' &&
      (word[i + 1] == u'x' || word[i + 1] == u'X') && DigitValue(word[i + 2]) < 16) {
    i += 2;
  }
  UINT32 value = 0;
  for (; i < word.size() && DigitValue(word[i]) < base; ++i) {
    value = value * static_cast<UINT32>(base) + static_cast<UINT32>(DigitValue(word[i]));
  }
  return negative ? 0u - value : value;
}

UINT32 ReadNumber0x(const std::u16string& word) {
  const bool hex = word.size() >= 2 && word[0] == u'0' && (word[1] == u'x' || word[1] == u'X');
  return ReadNumber(word, hex ? 16 : 10);
}

std::string NarrowWord(const std::u16string& word) {
  std::string out;
  for (char16_t c : word) out.push_back(c < 0x100 ? static_cast<char>(c) : '^');
  return out;
}

std::string JoinWords(const wstrvector& words, size_t first) {
  std::string out;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) out.push_back(' ');
    out += NarrowWord(words[i]);
  }
  return out;
}
