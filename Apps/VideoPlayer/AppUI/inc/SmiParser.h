// SAMI captions: the subtitle file next to a clip, read whole (UTF-16 little-endian), checked
// for the SAMI form, its style header and timed paragraphs turned into a table of captions
// sorted by start, and the caption of a given moment found quickly while the clip plays.
// Times are in units of 10 ms.

#pragma once

#include <string>
#include <vector>

#include "base/base/types.h"

class FileManager;

struct Caption {
  int lines = 0;
  UINT32 start = 0;
  UINT32 end = 0;
  std::u16string text[3];
};

struct CCaptionDataSt {
  std::vector<Caption> Captions;
  std::u16string filename;
  int caption_uses_time = 0;
  int caption_num = 0;
  int caption_errs = 0;
  UINT alignment = 2;  // 1 left, 2 center, 3 right
};

enum CAPTION_FORMAT : int { CAPTION_INVALID = -1, CAPTION_SAMI = 3, CAPTION_UNKNOWN = 255 };

enum EParseState {
  EParseStyleStartTag = 0,
  EParseStyleEndTag = 1,
  EParseParagraphTag = 2,
  EParseAlign = 3,
  EParseSyncTag = 4,
  EParseClassStartTag = 5,
  EParseClassEndTag = 6,
  EParseCaptionStart = 7,
  EParseCaptionEnd = 8,
  EParseEnd = 99,
};

class CSmiParser {
 public:
  // The whole file must fit this buffer; a longer one is refused.
  static constexpr UINT32 kFileBufferBytes = 0x100000;
  // Characters of one source line kept; the rest of a longer line is dropped.
  static constexpr UINT32 kLineChars = 255;
  // Characters of one caption line kept; a longer line is cut.
  static constexpr UINT32 kCaptionLineChars = 257;
  static constexpr int kCaptionLines = 3;
  // A caption without its own end lasts this long (units).
  static constexpr UINT32 kDefaultDuration = 600;

  CSmiParser();
  ~CSmiParser();
  CSmiParser(const CSmiParser&) = delete;
  CSmiParser& operator=(const CSmiParser&) = delete;

  // The table of the subtitle file, or none (no file, unreadable, over 1 MB, not SAMI, no
  // captions). The table stays the parser's until the next read or its end.
  CCaptionDataSt* ReadCaptionFile(const UNICHAR* aFilename);
  // The same from the file's bytes already in memory (at most kFileBufferBytes).
  CCaptionDataSt* ReadCaptionBytes(const UNICHAR* aFilename, const UINT8* aBytes, UINT32 aLength);
  Caption* GetCaption(CCaptionDataSt* aData, UINT32 aTime);
  BOOL BinarySearchCaption(CCaptionDataSt* aData, UINT32 aTime);
  static void AdjustCaptionTime(Caption* aCaptions, float aSeconds, int aCount);
  static void RemoveCharEndSpace(std::u16string& aText);
  // Position of the first case-insensitive (ASCII) match of aPattern in aText from aFrom, or -1.
  static int FindChar(const std::u16string& aText, const char* aPattern, size_t aFrom = 0);

  Caption* mDisplayCaption = nullptr;
  UINT mFps = 25;
  CAPTION_FORMAT mCaptionFormat = CAPTION_UNKNOWN;
  BOOL mParseHeader = FALSE;
  UINT mAlignment = 2;
  CCaptionDataSt* mCaptionData = nullptr;

 private:
  CAPTION_FORMAT RecognizeFile();
  // Fills aCaption with the next caption; false at the end of the file.
  bool ParserSAMI(Caption& aCaption);
  // The next source line into mLine: 1, or -1 when it ended at the end of the file (that last
  // line is not used).
  int ReadOneLine();
  bool NextLine();
  void FreeTable();
  void ForgetPosition();

  std::vector<UINT8> mFileBuffer;
  UINT32 mFileLength = 0;
  UINT32 mNextLineStartPos = 0;
  std::u16string mLine;
  size_t mPos = 0;
  INT32 mCurCaptionPos = 0;
  INT32 mNoCaptionRangeStart = -1;
  INT32 mNoCaptionRangeEnd = -1;
};
