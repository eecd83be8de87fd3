#include "Apps/VideoPlayer/AppUI/inc/SmiParser.h"

#include <algorithm>
#include <climits>

#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"

namespace {

// Times beyond this are taken as this, so that the duration arithmetic stays in range.
constexpr INT64 kMaxUnits = 0x7FFF0000;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool At(const std::u16string& s, size_t pos, const char* exact) {
  for (size_t i = 0; exact[i] != 0; ++i) {
    if (pos + i >= s.size() || s[pos + i] != static_cast<char16_t>(exact[i])) return false;
  }
  return true;
}

// The time after "Start=" at aPos: blanks, a sign, then digits up to the first other
// character; in units (ms / 10), limited to 0..kMaxUnits.
UINT32 StartUnits(const std::u16string& s, size_t aPos) {
  size_t i = aPos;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  INT64 ms = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    ms = std::min<INT64>(ms * 10 + (s[i] - u'0'), kMaxUnits * 10);
  }
  if (negative) return 0;
  return static_cast<UINT32>(ms / 10);
}

}  // namespace

CSmiParser::CSmiParser() = default;

CSmiParser::~CSmiParser() { FreeTable(); }

void CSmiParser::FreeTable() {
  delete mCaptionData;
  mCaptionData = nullptr;
  mDisplayCaption = nullptr;
}

void CSmiParser::ForgetPosition() {
  // A new table shares nothing with the last one: a position or gap kept from the previous
  // clip would point past a shorter table or hide the new clip's captions.
  mCurCaptionPos = 0;
  mNoCaptionRangeStart = -1;
  mNoCaptionRangeEnd = -1;
  mDisplayCaption = nullptr;
}

int CSmiParser::FindChar(const std::u16string& aText, const char* aPattern, size_t aFrom) {
  const size_t n = std::char_traits<char>::length(aPattern);
  if (n == 0 || aText.size() < n) return -1;
  for (size_t i = aFrom; i + n <= aText.size(); ++i) {
    size_t k = 0;
    while (k < n && Lower(aText[i + k]) == Lower(static_cast<char16_t>(aPattern[k]))) ++k;
    if (k == n) return static_cast<int>(i);
  }
  return -1;
}

void CSmiParser::RemoveCharEndSpace(std::u16string& aText) {
  size_t b = 0;
  while (b < aText.size() && IsBlank(aText[b])) ++b;
  size_t e = aText.size();
  while (e > b && IsBlank(aText[e - 1])) --e;
  aText = aText.substr(b, e - b);
}

int CSmiParser::ReadOneLine() {
  mLine.clear();
  mPos = 0;
  UINT32 pos = mNextLineStartPos;
  int pending = -1;  // the low byte of a character waiting for its high byte
  while (pos < mFileLength && mFileBuffer[pos] != 0x0A) {
    const UINT8 b = mFileBuffer[pos++];
    if (b == 0xFF || b == 0xFE || b == 0x0D) continue;
    if (pending < 0) {
      pending = b;
      continue;
    }
    if (mLine.size() < kLineChars) mLine.push_back(static_cast<char16_t>(pending | (b << 8)));
    pending = -1;
  }
  if (pending >= 0 && mLine.size() < kLineChars) mLine.push_back(static_cast<char16_t>(pending));
  mNextLineStartPos = pos + 2;
  return pos >= mFileLength ? -1 : 1;
}

bool CSmiParser::NextLine() { return ReadOneLine() == 1; }

CAPTION_FORMAT CSmiParser::RecognizeFile() {
  for (int i = 0; i < 100; ++i) {
    const int rc = ReadOneLine();
    if (mLine == u"<SAMI>") return CAPTION_SAMI;
    if (rc != 1) break;
  }
  return CAPTION_INVALID;
}

bool CSmiParser::ParserSAMI(Caption& aCaption) {
  aCaption = Caption();
  std::u16string text;
  EParseState state = mParseHeader ? EParseSyncTag : EParseStyleStartTag;
  // After a tag's "<" the state to take once its ">" is reached.
  EParseState afterTag = EParseSyncTag;
  bool inTag = false;

  auto addLine = [&] {
    RemoveCharEndSpace(text);
    if (!text.empty() && aCaption.lines < kCaptionLines) aCaption.text[aCaption.lines++] = text;
    text.clear();
  };

  for (;;) {
    if (mPos >= mLine.size()) {
      if (!NextLine()) break;
      continue;
    }
    if (inTag) {
      const size_t gt = mLine.find(u'>', mPos);
      if (gt == std::u16string::npos) {
        mPos = mLine.size();
        continue;
      }
      mPos = gt + 1;
      inTag = false;
      state = afterTag;
      continue;
    }
    switch (state) {
      case EParseStyleStartTag:
      case EParseParagraphTag:
      case EParseStyleEndTag: {
        const char* key = state == EParseStyleStartTag ? "<STYLE" : state == EParseParagraphTag ? "P {" : "</STYLE>";
        const int at = FindChar(mLine, key, mPos);
        if (at < 0) {
          mPos = mLine.size();
          break;
        }
        mPos = static_cast<size_t>(at) + std::char_traits<char>::length(key);
        if (state == EParseStyleStartTag) {
          state = EParseParagraphTag;
        } else if (state == EParseParagraphTag) {
          state = EParseAlign;
        } else {
          mParseHeader = TRUE;
          state = EParseSyncTag;
        }
        break;
      }
      case EParseAlign: {
        const int at = FindChar(mLine, "text-align:", mPos);
        if (at < 0) {
          mPos = mLine.size();
          break;
        }
        size_t i = static_cast<size_t>(at) + 11;
        while (i < mLine.size() && IsBlank(mLine[i])) ++i;
        if (At(mLine, i, "left")) mAlignment = 1;
        if (At(mLine, i, "right")) mAlignment = 3;
        if (At(mLine, i, "center")) mAlignment = 2;
        const size_t gt = mLine.find(u'>', i);
        mPos = gt == std::u16string::npos ? mLine.size() : gt + 1;
        state = EParseStyleEndTag;
        break;
      }
      case EParseSyncTag: {
        const int at = FindChar(mLine, "Start=", mPos);
        if (at < 0) {
          mPos = mLine.size();
          break;
        }
        aCaption.start = StartUnits(mLine, static_cast<size_t>(at) + 6);
        mPos = static_cast<size_t>(at) + 6;
        inTag = true;
        afterTag = EParseClassStartTag;
        break;
      }
      case EParseClassStartTag: {
        const char16_t c = mLine[mPos];
        if (IsBlank(c)) {
          ++mPos;
        } else if (c != u'<') {
          text.clear();
          state = EParseCaptionStart;
        } else if (At(mLine, mPos, "<P") || At(mLine, mPos, "<p")) {
          ++mPos;
          inTag = true;
          afterTag = EParseCaptionStart;
          text.clear();
        } else {
          // A tag that holds a time of its own is a new SYNC before any text: its time
          // becomes the start.
          const size_t gt = mLine.find(u'>', mPos);
          const int at = FindChar(mLine, "Start=", mPos);
          if (at >= 0 && (gt == std::u16string::npos || static_cast<size_t>(at) < gt)) {
            state = EParseSyncTag;
          } else {
            ++mPos;
            inTag = true;
            afterTag = EParseClassStartTag;
          }
        }
        break;
      }
      case EParseClassEndTag:
        inTag = true;
        afterTag = EParseCaptionStart;
        text.clear();
        break;
      case EParseCaptionStart: {
        const char16_t c = mLine[mPos];
        if (c == u'<') {
          if (At(mLine, mPos, "<br>")) {
            addLine();
            mPos += 4;
          } else {
            state = EParseCaptionEnd;
          }
          break;
        }
        char16_t put = c;
        size_t step = 1;
        if (At(mLine, mPos, "&nbsp;")) {
          put = u' ';
          step = 6;
        } else if (c == u'\t') {
          put = u' ';
        }
        mPos += step;
        if (c == u'{') break;
        if (put == u' ' && !text.empty() && text.back() == u' ') break;
        if (text.size() < kCaptionLineChars) text.push_back(put);
        break;
      }
      case EParseCaptionEnd: {
        // At the "<" of a tag that is not a line break: a tag with a time ends the caption.
        const size_t gt = mLine.find(u'>', mPos);
        const int at = FindChar(mLine, "Start=", mPos);
        if (at >= 0 && (gt == std::u16string::npos || static_cast<size_t>(at) < gt)) {
          const UINT32 next = StartUnits(mLine, static_cast<size_t>(at) + 6);
          addLine();
          if (aCaption.lines > 0) {
            aCaption.end = next > 0 ? next - 1 : 0;
            // The next call starts with this SYNC.
            return true;
          }
          // Nothing to show before it: this SYNC starts the caption instead.
          state = EParseSyncTag;
          break;
        }
        ++mPos;
        inTag = true;
        afterTag = EParseCaptionStart;
        break;
      }
      case EParseEnd:
        return true;
    }
  }
  // The end of the file.
  if (state != EParseCaptionStart && state != EParseCaptionEnd && state != EParseClassStartTag &&
      state != EParseClassEndTag && !inTag) {
    return false;
  }
  if (aCaption.start == 0) return false;
  aCaption.end = aCaption.start + 1;
  addLine();
  return true;
}

CCaptionDataSt* CSmiParser::ReadCaptionFile(const UNICHAR* aFilename) {
  FreeTable();
  mFileBuffer.clear();
  if (aFilename == nullptr) {
    DBG_LINE(KGRAFIX, "CSmiParser::ReadCaptionFile () aFilename NU_NULL");
    return nullptr;
  }
  FileManager file;
  if (file.openFile(aFilename, O_RDONLY, GENERAL) < 0) {
    DBG_LINE(KGRAFIX, "CSmiParser::ReadCaptionFile () qnv5_open Fail !!");
    return nullptr;
  }
  const UINT32 length = file.getFileSize();
  if (length > kFileBufferBytes) {
    DBG_LINE(KGRAFIX, "CSmiParser::ReadCaptionFile () file of %u bytes is over the caption buffer", length);
    file.closeFile();
    return nullptr;
  }
  std::vector<UINT8> bytes(length);
  const INT32 got = length == 0 ? 0 : file.readFile(bytes.data(), length);
  file.closeFile();
  if (got < 0 || static_cast<UINT32>(got) != length) {
    DBG_LINE(KSERIAL, "QNV5_Read Fail  Error Num : 0x%x \n", static_cast<unsigned>(got));
    return nullptr;
  }
  return ReadCaptionBytes(aFilename, bytes.data(), length);
}

CCaptionDataSt* CSmiParser::ReadCaptionBytes(const UNICHAR* aFilename, const UINT8* aBytes, UINT32 aLength) {
  FreeTable();
  ForgetPosition();
  mParseHeader = FALSE;
  mAlignment = 2;
  mNextLineStartPos = 0;
  mLine.clear();
  mPos = 0;
  if (aLength > kFileBufferBytes || (aBytes == nullptr && aLength != 0)) return nullptr;
  mFileBuffer.assign(aBytes, aBytes + aLength);
  mFileLength = aLength;

  mCaptionFormat = RecognizeFile();
  if (mCaptionFormat != CAPTION_SAMI) {
    DBG_LINE(KGRAFIX, "CSmiParser::ReadCaptionFile () Unknown Caption Format = %d ", mCaptionFormat);
    mFileBuffer.clear();
    return nullptr;
  }
  std::vector<Caption> captions;
  captions.reserve(1024);
  Caption next;
  while (ParserSAMI(next)) {
    // In order of start; equal starts keep the file's order.
    auto at = std::upper_bound(captions.begin(), captions.end(), next.start,
                               [](UINT32 s, const Caption& c) { return s < c.start; });
    captions.insert(at, std::move(next));
  }
  DBG_LINE(KGRAFIX, "CSmiParser::ReadCaptionFile () ParserSAMI EOF(End Of File)");
  mFileBuffer.clear();
  if (captions.empty()) {
    DBG_LINE(KGRAFIX, "CSmiParser::ReadCaptionFile () caption_num < =0 !!!");
    return nullptr;
  }
  AdjustCaptionTime(captions.data(), 6.0f, static_cast<int>(captions.size()));
  mCaptionData = new CCaptionDataSt;
  mCaptionData->filename = aFilename != nullptr ? std::u16string(aFilename) : std::u16string();
  mCaptionData->caption_num = static_cast<int>(captions.size());
  mCaptionData->caption_errs = 0;
  mCaptionData->alignment = mAlignment;
  mCaptionData->Captions = std::move(captions);
  return mCaptionData;
}

void CSmiParser::AdjustCaptionTime(Caption* aCaptions, float aSeconds, int aCount) {
  const INT64 a = static_cast<INT64>(aSeconds * 100);
  for (int i = 0; i < aCount; ++i) {
    Caption& c = aCaptions[i];
    INT64 start = c.start;
    INT64 end = c.end;
    if (end <= start) end = std::min(start + a, kMaxUnits);
    if (i + 1 < aCount) {
      Caption& n = aCaptions[i + 1];
      INT64 nextStart = n.start;
      if (end > nextStart) {
        const INT64 d = end - nextStart;
        const INT64 h = d / 2;
        end -= h + 1;
        nextStart += d - h;
      }
      if (end >= nextStart) {
        end = std::max<INT64>(nextStart - 1, 0);
        if (end - start > a) end = start + a;
      }
      n.start = static_cast<UINT32>(std::min(nextStart, kMaxUnits));
    }
    c.end = static_cast<UINT32>(std::max<INT64>(end, 0));
  }
}

BOOL CSmiParser::BinarySearchCaption(CCaptionDataSt* aData, UINT32 aTime) {
  INT32 lo = 0;
  INT32 hi = aData->caption_num - 1;
  while (lo <= hi) {
    const INT32 mid = lo + (hi - lo) / 2;
    Caption& c = aData->Captions[static_cast<size_t>(mid)];
    mDisplayCaption = &c;
    if (c.start <= aTime && aTime <= c.end) {
      mCurCaptionPos = mid;
      return TRUE;
    }
    if (aTime < c.start) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return FALSE;
}

Caption* CSmiParser::GetCaption(CCaptionDataSt* aData, UINT32 aTime) {
  if (aTime == 0) {
    mDisplayCaption = nullptr;
    DBG_LINE(KGRAFIX, "CSmiParser::GetCaption() aFrameTime <= 0 !!!");
    return nullptr;
  }
  if (aData == nullptr || aData->caption_num <= 0 ||
      static_cast<size_t>(aData->caption_num) > aData->Captions.size()) {
    DBG_LINE(KGRAFIX, "CSmiParser::GetCaption() aCaptionDataSt->caption_num == 0 !!!");
    return nullptr;
  }
  std::vector<Caption>& c = aData->Captions;
  const INT32 count = aData->caption_num;
  const INT64 t = aTime;
  if (mCurCaptionPos < 0 || mCurCaptionPos >= count) mCurCaptionPos = 0;
  if (mDisplayCaption != nullptr && mDisplayCaption->start <= aTime && aTime <= mDisplayCaption->end) {
    return mDisplayCaption;
  }
  if (mDisplayCaption == nullptr && mNoCaptionRangeStart < t && t < mNoCaptionRangeEnd) return nullptr;

  auto gap = [&](INT64 from, INT64 to) {
    mNoCaptionRangeStart = static_cast<INT32>(std::clamp<INT64>(from, INT_MIN, INT_MAX));
    mNoCaptionRangeEnd = static_cast<INT32>(std::clamp<INT64>(to, INT_MIN, INT_MAX));
    mDisplayCaption = nullptr;
    return nullptr;
  };
  if (mCurCaptionPos + 1 < count) {
    const Caption& cur = c[static_cast<size_t>(mCurCaptionPos)];
    const Caption& nxt = c[static_cast<size_t>(mCurCaptionPos) + 1];
    if (cur.end < t && t < nxt.start) return gap(cur.end, nxt.start);
    ++mCurCaptionPos;
    mDisplayCaption = &c[static_cast<size_t>(mCurCaptionPos)];
    if (mDisplayCaption->start <= aTime && aTime <= mDisplayCaption->end) return mDisplayCaption;
  }
  if (BinarySearchCaption(aData, aTime)) return mDisplayCaption;
  const Caption* probed = mDisplayCaption;
  if (probed != nullptr && t < probed->start) {
    if (mCurCaptionPos <= 0) return gap(t - 1, probed->start);
    --mCurCaptionPos;
  } else if (probed != nullptr && t > probed->end && mCurCaptionPos == count - 1) {
    return gap(probed->end, INT_MAX);
  }
  if (mCurCaptionPos + 1 < count) {
    const Caption& p = c[static_cast<size_t>(mCurCaptionPos)];
    const Caption& nxt = c[static_cast<size_t>(mCurCaptionPos) + 1];
    if (p.end < t && t < nxt.start) return gap(p.end, nxt.start);
  }
  mDisplayCaption = nullptr;
  return nullptr;
}
