// The tag path from a song's bytes to its library row, under mutated ID3 version 2 frames: the
// music engine's detection and tag reading (over an in-memory file), then the texts, the genre
// and the row. Every input, and every tag text handed on, ends at an inaccessible page, so a
// read past it stops the test. Fixed seed.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "support/guarded_bytes.h"

namespace {

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Syncsafe(uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F), static_cast<char>((v >> 7) & 0x7F),
          static_cast<char>(v & 0x7F)};
}

// One frame: id, size (plain in version 3, syncsafe in version 4), no flags, the body.
std::string Frame(int version, const char* id, const std::string& body) {
  const auto n = static_cast<uint32_t>(body.size());
  return std::string(id, 4) + (version == 4 ? Syncsafe(n) : Be32(n)) + std::string(2, '\0') + body;
}

struct Song {
  std::string bytes;
  std::vector<size_t> frames;  // where each frame starts
  size_t tagEnd = 0;
};

// A tag of texts in each encoding, a numeric genre and a small picture, then three MPEG-1
// layer III frames of silence (128 kbit/s, 44.1 kHz, 417 bytes each).
Song MakeSong(int version) {
  const std::string utf16 = std::string("\x01\xFF\xFE", 3) + std::string("S\0o\0n\0g\0 \0\xE9\0\0\0", 14);
  const std::vector<std::string> frames = {
      Frame(version, "TIT2", utf16),
      Frame(version, "TPE1", std::string("\0Band", 5)),
      Frame(version, "TALB", std::string("\x03" "Alb\xC3\xBCm", 7)),
      Frame(version, "TCON", std::string("\0(17)", 5)),
      Frame(version, "APIC", std::string("\0image/jpeg\0\x03\0", 14) + std::string(64, '\x55')),
  };
  Song s;
  std::string body;
  for (const std::string& f : frames) {
    s.frames.push_back(10 + body.size());
    body += f;
  }
  s.bytes = std::string("ID3") + static_cast<char>(version) + std::string(2, '\0') +
            Syncsafe(static_cast<uint32_t>(body.size())) + body;
  s.tagEnd = s.bytes.size();
  for (int i = 0; i < 3; ++i) s.bytes += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
  return s;
}

// Mutations of the tag region: flipped bytes, frame and tag sizes set to edge values, odd
// text encodings, cuts and insertions.
void Mutate(std::string* b, const Song& s, std::mt19937& rng) {
  const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  const size_t frame = s.frames[pick(s.frames.size())];
  const uint32_t sizes[] = {0, 1, 2, 3, 0x7F, 0x7FFFFFFF, 0xFFFFFFFF, static_cast<uint32_t>(rng() % 300)};
  switch (pick(6)) {
    case 0:
      (*b)[pick(s.tagEnd)] = static_cast<char>(rng());
      break;
    case 1:
      b->replace(frame + 4, 4, Be32(sizes[pick(std::size(sizes))]));
      break;
    case 2:
      b->replace(6, 4, Be32(sizes[pick(std::size(sizes))]));
      break;
    case 3:
      (*b)[frame + 10] = static_cast<char>(pick(6));  // the text encoding byte
      break;
    case 4:
      b->erase(frame + pick(s.tagEnd - frame), 1 + pick(16));
      break;
    default:
      b->insert(frame + pick(s.tagEnd - frame), std::string(1 + pick(8), static_cast<char>(rng())));
      break;
  }
}

// The engine's description of bytes in memory.
MHINFO Describe(const UINT8* bytes, size_t size) {
  CMPEBFileTool::SetMemoryFile(bytes, static_cast<UINT32>(size));
  MHINFO info = MEI_GetFileInfo(u"/a/x.mp3", 0, 1, GENERAL);
  CMPEBFileTool::SetMemoryFile(nullptr, 0);
  return info;
}

// 100,000 inputs in four shards of fixed seeds, which run side by side.
class TagFuzz : public nucleus::testing::KernelTest, public testing::WithParamInterface<unsigned> {};

void TagFuzzBody(unsigned seed) {
  InitMusicEngine();
  const Song songs[] = {MakeSong(3), MakeSong(4)};
  // The unmutated songs give their texts: the path is exercised, not refused early.
  for (const Song& s : songs) {
    MHINFO info = Describe(reinterpret_cast<const UINT8*>(s.bytes.data()), s.bytes.size());
    ASSERT_EQ(info.PRes, 1u);
    Music_t row;
    CDataManager().FillMusicRow(info, t_stat{}, u"x.mp3", u"/a/", &row);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(row.Title)), u"Song \u00e9");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(row.Album)), u"Alb\u00fcm");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(row.Genre)), u"Rock");
    EXPECT_EQ(info.ID3Info.Apic.Size, s.frames[4]);  // the picture frame's offset
    EXPECT_STREQ(reinterpret_cast<const char*>(info.ID3Info.Apic.Info), "image/jpeg");
    MEI_ReleaseID3Buffer(&info.ID3Info);
  }

  testsupport::GuardedBytes input(8192);
  std::vector<std::unique_ptr<testsupport::GuardedBytes>> texts;
  for (int i = 0; i < 6; ++i) texts.push_back(std::make_unique<testsupport::GuardedBytes>(4096));
  std::mt19937 rng(seed);
  int titled = 0;
  CDataManager dm;
  for (int i = 0; i < 25000; ++i) {
    const Song& song = songs[i & 1];
    std::string b = song.bytes;
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) Mutate(&b, song, rng);
    const UINT8* at = input.Place(b);
    MHINFO info = Describe(at, b.size());
    // Every text goes on to the row from the end of a guarded page, exactly its Size bytes
    // (the picture's type as its terminated text).
    ID3_TAG moved = info.ID3Info;
    TAG_ELEMENT* elements[] = {&moved.TAGID, &moved.Genre, &moved.Title, &moved.Artist, &moved.Album, &moved.Apic};
    for (int e = 0; e < 6; ++e) {
      TAG_ELEMENT* el = elements[e];
      if (el->Info == nullptr) continue;
      const size_t n = e == 5 ? std::strlen(reinterpret_cast<const char*>(el->Info)) + 1 : el->Size;
      ASSERT_LE(n, 4096u);
      el->Info = texts[e]->Place(el->Info, n);
    }
    MHINFO view = info;
    view.ID3Info = moved;
    Music_t row;
    dm.FillMusicRow(view, t_stat{}, u"x.mp3", u"/a/", &row);
    for (const UNICHAR* field : {row.Title, row.Artist, row.Album, row.Genre}) {
      ASSERT_EQ(field[29], 0) << "input " << i;
    }
    if (info.PRes != 0 && moved.Title.Size != 0) ++titled;
    MEI_ReleaseID3Buffer(&info.ID3Info);
  }
  EXPECT_GT(titled, 5000);  // many mutations leave the title readable
}

TEST_P(TagFuzz, MutatedId3FramesNeverReadOutsideTheirBytes) {
  RunInTask([&] { TagFuzzBody(GetParam()); }, 10, 600 * sim::kSecond);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TagFuzz, testing::Values(3601u, 3602u, 3603u, 3604u));

}  // namespace
