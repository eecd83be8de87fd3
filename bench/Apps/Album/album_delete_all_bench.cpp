// Delete all's work on 200 pictures: each step of the album's delete all reads the file's
// stored lock, deletes it from the /c/ drive and removes its row through the database task
// (what one expiry of "All_DeleteTimer" does besides reading the grid). Beside it, in the same
// run, mtools' mdel deletes the same 200 files from a copy of the same image, as the anchor.
//
// Counters: phone_ms_per_file, mdel_ms_per_file.

#include "Apps/Common/inc/CommonFileManager.h"
#include "album_delete_setup.h"

namespace {

int DeleteAll(CAlbumModel& aModel, const std::vector<std::u16string>& aPaths) {
  CFileManager files;
  int deleted = 0;
  for (const std::u16string& path : aPaths) {
    if (aModel.GetFileLock(path) == 1) continue;
    if (files.DeleteFile(path) == 0 && aModel.RemoveFile(path) == 0) ++deleted;
  }
  return deleted;
}

void BM_AlbumDeleteAll(benchmark::State& state) {
  albumbench::RunDeleteBench(state, 200, DeleteAll, "album delete all (phone)", "album_delete_all_200");
}
BENCHMARK(BM_AlbumDeleteAll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
