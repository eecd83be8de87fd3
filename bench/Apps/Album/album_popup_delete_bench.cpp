// The pop-up's multiple delete of 100 ticked pictures: the run reads the wallpaper's path once,
// then each tick's step (one expiry of "Multi_Timer") keeps a locked file, deletes the file from
// the /c/ drive and removes its row through the database task. Beside it, in the same run,
// mtools' mdel deletes the same 100 files from a copy of the same image, as the anchor.
//
// Counters: phone_ms_per_file, mdel_ms_per_file.

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "album_delete_setup.h"

namespace {

int DeleteTicked(CAlbumModel& aModel, const std::vector<std::u16string>& aTicked) {
  const std::u16string wallpaper = CAlbumCommand::WallpaperPath(&aModel);
  bool wallpaperGone = false;
  int deleted = 0;
  for (const std::u16string& path : aTicked) {
    if (CAlbumCommand::DeleteRunFile(&aModel, path, false, wallpaper, &wallpaperGone)) ++deleted;
  }
  return deleted;
}

void BM_AlbumPopupDelete(benchmark::State& state) {
  albumbench::RunDeleteBench(state, 100, DeleteTicked, "pop-up delete (phone)", "album_popup_delete_100");
}
BENCHMARK(BM_AlbumPopupDelete)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
