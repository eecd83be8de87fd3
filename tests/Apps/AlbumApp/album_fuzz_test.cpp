// Generated album rows of any shape (names and folders up to and past what a record holds,
// any characters, drives /a/, /b/ and others, any dates and types) through the model's lists
// and both library views: nothing crashes, hangs or panics, and every record fits.

#include <random>

#include "album_board.h"
#include "gtest/gtest.h"
#include "support/mutate.h"

namespace album_test {
namespace {

class AlbumFuzzTest : public AlbumBoard {};

std::string RandomText(std::mt19937& rng, size_t aMax) {
  static const char* const kPieces[] = {"a", "Z", "0", ".", "'", "\"", "%", " ", "\xc3\xa9", "\xe4\xb8\xad",
                                        "\xf0\x9f\x98\x80", "/", "\\", "_", "-"};
  std::uniform_int_distribution<size_t> length(0, aMax);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::string s;
  const size_t n = length(rng);
  for (size_t i = 0; i < n; ++i) s += kPieces[piece(rng)];
  return s;
}

TEST_F(AlbumFuzzTest, GeneratedRowsThroughTheModelAndTheViews) {
  // Rows go in batches: each batch through the model's lists and both views, then away.
  const int rounds = testsupport::FuzzRounds(2000, 400);
  constexpr int kBatch = 2000;
  const int batches = (rounds + kBatch - 1) / kBatch;
  RunAlbum([&] {
    std::mt19937 rng(20261215);
    static const char* const kDrives[] = {"/a/", "/b/", "/c/", "", "/bb/", "b"};
    for (int batch = 0; batch < batches; ++batch) {
      // A pool of folders and months keeps the list view's groups to a few hundred.
      std::vector<std::string> folders;
      for (int i = 0; i < 60; ++i) {
        folders.push_back(std::string(kDrives[rng() % std::size(kDrives)]) + RandomText(rng, i % 10 == 0 ? 600 : 30) + "/");
      }
      std::vector<Row> rows;
      for (int i = 0; i < kBatch && batch * kBatch + i < rounds; ++i) {
        Row r;
        r.name = RandomText(rng, i % 50 == 0 ? 600 : 40);
        r.folder = folders[rng() % folders.size()];
        r.type = static_cast<int>(rng() % 5);
        r.created = (1990 + rng() % 50) * 10000 + (rng() % 14) * 100 + rng() % 100;
        r.bt = static_cast<int>(rng() % 8);
        r.locked = static_cast<int>(rng() % 3);
        rows.push_back(r);
      }
      AddRows(rows);
      gTflashStatus = static_cast<INT>(rng() % 2);
      CAlbumModel model(EAppNoCmd);
      for (INT32 listBy : {182, 183, 184, 185, 0}) {
        for (const _CFileInfo* f : model.GetAllFileList(listBy)) {
          EXPECT_LT(S(f->mFileName).size(), CAlbumModel::kNameUnits);
          EXPECT_LT(S(f->mPathName).size() + S(f->mFileName).size(), CAlbumModel::kFolderUnits);
        }
        for (const CListInfo& l : model.GetListName(listBy)) {
          model.GetFileListByDate(l.mListName);
          model.GetFileListByName(l.mListName);
          model.GetFileListByFolder(l.mListName);
        }
      }
      // Both library views over the same rows, each in an order of its own.
      for (int view : {0, 3}) {
        fsdbtest::Sql("UPDATE AlbumOption SET ViewBy=" + std::to_string(view) + ", ListBy=" + std::to_string(rng() % 4));
        TestAlbum album;
        CAlbumLibraryWnd* library = OpenLibrary(album);
        for (UINT32 i = 0; i < library->GetNumberOfItems(); ++i) {
          EXPECT_LT(S(library->GetImagePath(i)).size(), 512u);
        }
      }
      fsdbtest::Sql("DELETE FROM VNIFiles");
    }
  }, (60 + 60 * batches) * sim::kSecond);
}

}  // namespace
}  // namespace album_test
