// Messages of the documents application: the rename notice it reads (two counted UCS-2 paths,
// each with its terminator inside its count; counts that run past the notice are refused), and
// the send and print requests it writes to the modem side, and the modem side's Bluetooth
// prompts and detail answer.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/EBook/inc/EbookOptionCommand.h"
#include "Apps/EBook/inc/EbookWnd.h"

namespace {

std::vector<UINT8> Counted(const std::u16string& path, UINT16 count) {
  std::vector<UINT8> out{static_cast<UINT8>(count), static_cast<UINT8>(count >> 8)};
  for (char16_t c : path) {
    out.push_back(static_cast<UINT8>(c));
    out.push_back(static_cast<UINT8>(c >> 8));
  }
  return out;
}

TEST(EbookRenameNotice, CountsAndTerminatorsAreCheckedAgainstTheNoticesSize) {
  const std::u16string before(u"/a/old.pdf\0", 11), after(u"/a/new.pdf\0", 11);
  std::vector<UINT8> good = Counted(before, 11);
  const std::vector<UINT8> second = Counted(after, 11);
  good.insert(good.end(), second.begin(), second.end());

  const struct {
    const char* name;
    std::vector<UINT8> notice;
    bool ok;
  } kCases[] = {
      {"whole", good, true},
      {"cut in the second path", std::vector<UINT8>(good.begin(), good.end() - 2), false},
      {"cut in the second count", std::vector<UINT8>(good.begin(), good.begin() + 23), false},
      {"only a count", {0x05, 0x00}, false},
      {"first count past the end", Counted(before, 0xFFFF), false},
      {"empty", {}, false},
      {"no terminator in the first path", [&] {
         std::vector<UINT8> n = Counted(u"/a/old.pdf", 10);
         n.insert(n.end(), second.begin(), second.end());
         return n;
       }(), false},
      {"zero counts", {0, 0, 0, 0}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string old_path, new_path;
    EXPECT_EQ(EbookParseRenameNotice(c.notice.data(), static_cast<UINT>(c.notice.size()), &old_path, &new_path),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(old_path, u"/a/old.pdf");
      EXPECT_EQ(new_path, u"/a/new.pdf");
    }
  }
}

}  // namespace

namespace {

std::vector<UINT8> Request(UINT8 sub, UINT32 command, UINT32 size, UINT8 type, const std::u16string& path) {
  std::vector<UINT8> out(kEbookRequestBytes, 0xEE);
  const UINT32 n = EbookBuildFileRequest(sub, command, size, type, path, out.data());
  out.resize(n);
  return out;
}

TEST(EbookFileRequest, SendAndPrintRequestsCarryTheirWayTypeSizeAndPath) {
  const std::u16string path = u"/a/Other files/x.t";  // 18 characters
  ASSERT_EQ(path.size(), 18u);
  std::vector<UINT8> mail = {4, 0, 0, 0, 8, 6, 0x34, 0x12, 0, 0, 3};
  for (char16_t c : path) mail.insert(mail.end(), {static_cast<UINT8>(c), 0});
  mail.insert(mail.end(), {0, 0});
  EXPECT_EQ(mail.size(), 49u);
  EXPECT_EQ(Request(8, ECMD_FILEVIEWER_SEND_VIA_EMAIL, 0x1234, 3, path), mail);

  const struct {
    UINT8 sub;
    UINT32 command;
    UINT8 way;
  } kWays[] = {{8, ECMD_FILEVIEWER_SEND_VIA_MM_MSG, 5}, {8, ECMD_FILEVIEWER_SEND_VIA_BT, 7},
               {7, ECMD_FILEVIEWER_PRINT_VIA_USB, 8}, {7, ECMD_FILEVIEWER_PRINT_VIA_BT, 9}, {8, 51, 0}};
  for (const auto& w : kWays) {
    const std::vector<UINT8> r = Request(w.sub, w.command, 7, w.sub == 7 ? 1 : 3, u"/a/d.pdf");
    ASSERT_EQ(r.size(), 11u + 2 * 9);
    EXPECT_EQ(r[4], w.sub);
    EXPECT_EQ(r[5], w.way) << w.command;
    EXPECT_EQ(r[10], w.sub == 7 ? 1 : 3);
  }

  // 511 characters fit the 1,035-byte buffer with the terminator; 512 are refused.
  EXPECT_EQ(Request(8, ECMD_FILEVIEWER_SEND_VIA_BT, 1, 3, std::u16string(511, u'p')).size(), 1035u);
  EXPECT_TRUE(Request(8, ECMD_FILEVIEWER_SEND_VIA_BT, 1, 3, std::u16string(512, u'p')).empty());
}

}  // namespace

namespace {

TEST(EbookErrorDialog, EachKitErrorHasItsTextAndOnlyTooLargeKeepsThePage) {
  const struct {
    INT32 code;
    bool shown;
    ENUM_LDocuments text;
    bool closes;
  } kCases[] = {
      {0, true, LDOC_PICSEL_FATAL_ERROR, true},
      {1, false, {}, false},
      {65538, false, {}, false},
      {65539, true, LDOC_PICSEL_EXCEPTION, true},
      {65541, true, LDOC_PICSEL_EXCEPTION, true},
      {65542, true, LDOC_PICSEL_FILE_TOO_LARGE, false},
      {65543, true, LDOC_PASSWORD_PROTECTED_TYPE, true},
      {70000, true, LDOC_PICSEL_EXCEPTION, true},
      {-5, true, LDOC_PICSEL_EXCEPTION, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    ENUM_LDocuments text{};
    bool closes = false;
    EXPECT_EQ(EbookErrorDialog(c.code, &text, &closes), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(closes, c.closes);
  }
  // The damaged document's text, as the user reads it.
  EXPECT_STREQ(get_text(LDOC_PICSEL_EXCEPTION, 0), "Corrupted file type");
}

std::vector<UINT8> Units(std::vector<UINT8> head, const std::u16string& text) {
  for (char16_t c : text) {
    head.push_back(static_cast<UINT8>(c));
    head.push_back(static_cast<UINT8>(c >> 8));
  }
  return head;
}

// The modem side's prompts and answers: each length is checked against the message's size, a
// short message is refused, and a name outside 1 to 33 bytes is the stand-in name.
TEST(EbookModemPrompts, LengthsAreCheckedAgainstTheMessage) {
  const std::string n33(33, 'N'), n34(34, 'M');
  std::vector<UINT8> name33{33}, name34{34};
  name33.insert(name33.end(), n33.begin(), n33.end());
  name34.insert(name34.end(), n34.begin(), n34.end());
  const struct {
    std::vector<UINT8> payload;
    bool ok;
    std::string name;
  } kPairing[] = {
      {name33, true, n33},
      {name34, true, "Other Device"},
      {{0}, true, "Other Device"},
      {{3, 'P', 'C', '1'}, true, "PC1"},
      {{3, 'P', 'C'}, false, ""},                // one byte short of its name
      {{33, 'A'}, false, ""},
      {{}, false, ""},
  };
  for (const auto& c : kPairing) {
    std::string name;
    ASSERT_EQ(EbookPairingName(c.payload.data(), static_cast<UINT>(c.payload.size()), &name), c.ok)
        << c.payload.size();
    if (c.ok) {
      EXPECT_EQ(name, c.name);
    }
  }

  const struct {
    std::vector<UINT8> payload;
    bool ok;
    UINT8 seconds;
    std::u16string text;
  } kConfirm[] = {
      {Units({10, 3}, u"Yes"), true, 10, u"Yes"},
      {{10, 0}, true, 10, u""},
      {Units({10, 4}, u"Yes"), false, 0, u""},
      {{10}, false, 0, u""},
  };
  for (const auto& c : kConfirm) {
    UINT8 seconds = 0;
    std::u16string text;
    ASSERT_EQ(EbookConfirmRequest(c.payload.data(), static_cast<UINT>(c.payload.size()), &seconds, &text), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(text, c.text);
  }

  const struct {
    std::vector<UINT8> payload;
    bool ok;
    std::u16string text;
  } kInform[] = {
      {Units({2}, u"Hi"), true, u"Hi"},
      {{0}, true, u""},
      {Units({3}, u"Hi"), false, u""},
      {{}, false, u""},
  };
  for (const auto& c : kInform) {
    std::u16string text;
    ASSERT_EQ(EbookInformMessage(c.payload.data(), static_cast<UINT>(c.payload.size()), &text), c.ok);
    if (c.ok) {
      EXPECT_EQ(text, c.text);
    }
  }

  // The detail answer: FAT date above, FAT time below, seconds halved.
  const struct {
    std::vector<UINT8> payload;
    bool ok;
    UINT32 date;
  } kDetail[] = {
      {{0xD8, 0x07, 5, 0, 17, 0, 14, 0, 30, 0, 59, 0}, true, 0x38B173DDu},
      {{0xBC, 0x07, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, true, 0x00210000u},
      {{0xD8, 0x07, 5, 0, 17, 0, 14, 0, 30, 0, 59}, false, 0},
  };
  for (const auto& c : kDetail) {
    UINT32 date = 0;
    ASSERT_EQ(EbookDetailDate(c.payload.data(), static_cast<UINT>(c.payload.size()), &date), c.ok);
    if (c.ok) {
      EXPECT_EQ(date, c.date) << std::hex << date;
    }
  }
  for (UINT8 t = 0; t < 12; ++t) {
    static const char16_t* const kFormats[] = {u"None", u"txt", u"ppt", u"doc", u"pdf", u"htm",
                                               u"html", u"xls", u"mht", u"mhtml", u"None", u"None"};
    EXPECT_EQ(std::u16string(EbookFormatText(t)), kFormats[t]) << int(t);
  }
}

}  // namespace
