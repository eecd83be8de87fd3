// The kit driven as the documents application drives it.

#include <gtest/gtest.h>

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
