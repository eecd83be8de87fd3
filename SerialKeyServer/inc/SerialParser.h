// The serial shell's command parser and the interface of its command nodes.
//
// A typed line is split into wide words and offered to every bound node in bind order; each
// node decides by itself whether the line is one of its commands. There is no central command
// table: only "help" is the parser's own.

#pragma once

#include <string>
#include <vector>

#include "DBGUTL/debug.h"
#include "base/types.h"

// One command line as words of 16-bit characters, in line order.
typedef std::vector<std::u16string> wstrvector;

// One area of the system with its own command words. Nodes live for the system's life and
// are never deleted, so the interface has no virtual destructor.
class CParserNode {
 public:
  virtual void Parser(wstrvector words) = 0;  // every line, each node its own copy
  virtual void PrintCmd() = 0;                 // the node's help block
};

class CSerialParser {
 public:
  typedef std::vector<CParserNode*> NodeVectorType;

  void Bind(CParserNode* node);
  void Parser(const char* line);
  void OnHelp();

  NodeVectorType Nodes;  // not owned
};

// ---- What every node's Parser relies on ----

// True when the line has exactly `count` words and the first is `word`.
bool IsCommand(const wstrvector& words, size_t count, const char16_t* word);
// Word `index`, or an empty word when the line has fewer: a node never reads past its words.
const std::u16string& WordAt(const wstrvector& words, size_t index);
// A number in `base` (10 or 16; base 16 takes an optional "0x"), as the C library reads one:
// leading blanks, a sign, the digits that fit; text that is no number reads as 0.
UINT32 ReadNumber(const std::u16string& word, int base);
// Base 16 when the word begins "0x" or "0X", else base 10.
UINT32 ReadNumber0x(const std::u16string& word);
// An 8-bit copy; characters without an 8-bit form become '^'.
std::string NarrowWord(const std::u16string& word);

// The shell's own output: printed only while the debug mask has the serial bit.
#define SHELL_PRINT(...)                       \
  do {                                         \
    if (DBG_ON(KSERIAL)) uprint(__VA_ARGS__);  \
  } while (0)

// The words from `first` on, each in 8-bit characters, joined by single blanks.
std::string JoinWords(const wstrvector& words, size_t first);
