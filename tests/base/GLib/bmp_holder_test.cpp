// The resource image in the paged window: start-up maps the image this build made, checks its
// tag and makes it read-only; pictures, fonts and sounds are found by their index; a stale or
// damaged image stops the phone.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GLib/bmp_holder.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"

namespace {

using testsupport::Panics;
using testsupport::TestPageStore;

constexpr UINT32 kWindow = 0x50000000;
constexpr UINT32 kFlash = 0x00F00000;
constexpr UINT32 kPage = 4096;

std::vector<uint8_t> BuiltImage() {
  std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A picture record of the given size, as the toolkit reads it.
std::vector<uint8_t> Record(INT32 width, INT32 height) {
  image r{};
  r.imWidth = width;
  r.imHeight = height;
  r.imBytes = width * 2;
  r.imBits = 16;
  r.imPlanes = 1;
  std::vector<uint8_t> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

class ResourceImageTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override { testsupport::PagedMemoryUp(); }
  // The flash as the factory leaves it, with this build's image.
  static void Factory(const std::vector<uint8_t>& image) {
    TestPageStore().Put(kFlash, image.data(), image.size());
  }
};

TEST_F(ResourceImageTest, TheImageIsMappedReadOnlyAndFoundByItsIndex) {
  const std::vector<uint8_t> built = BuiltImage();
  ASSERT_EQ(built.size(), static_cast<size_t>(TOTAL_IMAGE_SIZE));
  Run([&] {
    Factory(built);
    LoadVirtualImage();
    EXPECT_EQ(TheBmpHolder.m_BaseAddr, kWindow) << "the pool's first block";
    EXPECT_STREQ(TheBmpHolder.GetMagic(), "2007-06-08-11:03");

    image* picture = nullptr;
    palData* palette = reinterpret_cast<palData*>(1);
    ASSERT_TRUE(GetBmpImage(BMP_IMG_01_WIDGET_01_LIST_FOCUS_NUM_00, &picture, &palette));
    EXPECT_EQ(PTR_TO_U32(picture), kWindow + 20);
    EXPECT_EQ(picture->imWidth, 24);
    EXPECT_EQ(picture->imHeight, 29);
    EXPECT_EQ(palette, nullptr) << "pictures are true-colour";

    EXPECT_EQ(PTR_TO_U32(SS_16b), kWindow + BIN_FNT_SS_C14_11);
    EXPECT_EQ(SS_16d, SS_16b);
    EXPECT_EQ(PTR_TO_U32(SS_18b), kWindow + BIN_FNT_SS_C16_12);
    EXPECT_EQ(PTR_TO_U32(SS_20b), kWindow + BIN_FNT_SS_C20_15);
    EXPECT_EQ(SS_24b, SS_20b);
    EXPECT_EQ(std::memcmp(TheBmpHolder.GetData(BIN_SOUND_CAMERA_SHUTTER_01), "RIFF", 4), 0);

    // Read-only: a user write would fault, and nothing of it is ever written back.
    EXPECT_EQ(VirtualMemoryPool.GetAccessType(kWindow + TOTAL_IMAGE_SIZE - 1), A_READ);
    EXPECT_EQ(VirtualMemoryPool.GetBlockSize(U32_TO_PTR(void*, kWindow)),
              static_cast<INT32>((TOTAL_IMAGE_SIZE + kPage - 1) / kPage * kPage));
    EXPECT_EQ(*CSmartMemory::GetPagePtr(kWindow) & 0xFF0u, A_READ);
  });
}

TEST_F(ResourceImageTest, AnImageOfAnotherBuildStopsStartUp) {
  struct Case {
    const char* name;
    const char tag[18];
  };
  const Case kCases[] = {
      {"another date", "2007-06-08-11:04"},
      {"no end to the tag", "2007-06-08-11:03X"},
      {"no image at all", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = BuiltImage();
    std::memcpy(bytes.data(), c.tag, sizeof c.tag);
    if (c.tag[0] == 0) bytes.assign(bytes.size(), 0);
    bool panicked = false;
    Run([&] {
      Factory(bytes);
      panicked = Panics([] { LoadVirtualImage(); });
    });
    EXPECT_TRUE(panicked);
    EXPECT_TRUE(HistoryHas("ASSERT Error( File:GLib\\src\\BmpAPI_Grafix, Line:47)"));
    TearDown();
  }
}

TEST_F(ResourceImageTest, APictureOfImpossibleSizeIsAnAssertion) {
  struct Case {
    INT32 width;
    INT32 height;
    bool ok;
  };
  const Case kCases[] = {{320, 240, true}, {1, 1, true},     {321, 10, false},
                         {10, 0, false},   {0, 10, false},   {10, 241, false}};
  std::vector<uint8_t> bytes = BuiltImage();
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const std::vector<uint8_t> r = Record(kCases[i].width, kCases[i].height);
    std::memcpy(bytes.data() + BIN_TAT_KAVELMENU + i * 32, r.data(), r.size());
  }
  Run([&] {
    Factory(bytes);
    LoadVirtualImage();
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
      Rearm();
      const auto offset = static_cast<IMAGE_INDEX>(BIN_TAT_KAVELMENU + i * 32);
      image* picture = nullptr;
      palData* palette = nullptr;
      bool answer = false;
      EXPECT_EQ(Panics([&] { answer = GetBmpImage(offset, &picture, &palette); }), !c.ok);
      if (c.ok) {
        EXPECT_TRUE(answer);
        continue;
      }
      char line[64];
      std::snprintf(line, sizeof line, "[BMP] X:%d Y:%d offset:%d", c.width, c.height,
                    static_cast<int>(offset));
      EXPECT_TRUE(HistoryHas(line));
      EXPECT_TRUE(HistoryHas("ASSERT Error( File:GLib\\src\\BmpAPI_Grafix, Line:111)"));
      // Before assertions act, the caller only hears no.
      ThePanic.m_PanicMode = true;
      EXPECT_FALSE(GetBmpImage(offset, &picture, &palette));
    }
  });
}

}  // namespace
