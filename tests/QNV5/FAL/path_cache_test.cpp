// The directory path cache: which directories it keeps, how a full cache makes room, the
// identity it drops and refreshes by, and the FAT lookup asking it first.

#include <string>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "api_fixture.h"

namespace {

t_file_table_entry Dir(t_uint16 vol, t_uint32 parent, t_uint32 first, const std::u16string& name) {
  t_file_table_entry e{};
  e.wVolId = vol;
  e.dwParent = parent;
  e.dwMe = first;
  e.dwAttribute = 0x10;
  name.copy(reinterpret_cast<char16_t*>(e.sName.str), 257);
  e.sName.length = static_cast<t_uint32>(name.size());
  return e;
}

bool Cached(const t_file_table_entry& d) {
  t_file_table_entry out{};
  return qnv5_pcm_get_path(d.wVolId, d.dwParent, &d.sName, &out) == 0 && out.dwMe == d.dwMe;
}

class PathCache : public ::testing::Test {
 protected:
  void SetUp() override {
    qnv5_init_constants();
    ASSERT_EQ(qnv5_pcm_init(), 0);
    EXPECT_EQ(qnv5_pcm_init(), QNV5_EPROG);
  }
  void TearDown() override { qnv5_pcm_reset(); }

  // Sixteen directories 100..115 under parent 2 of volume 0, the first saved first.
  void Fill() {
    for (t_uint32 i = 0; i < 16; ++i) ASSERT_EQ(qnv5_pcm_save_path(&dirs_[i]), 0);
  }
  t_file_table_entry dirs_[20] = {};

 public:
  PathCache() {
    for (t_uint32 i = 0; i < 20; ++i) dirs_[i] = Dir(0, 2, 100 + i, u"d" + std::u16string(1, u'a' + i));
  }
};

TEST_F(PathCache, AFullCacheFreesItsLeastRecentlyUsedQuarterAtOnce) {
  Fill();
  EXPECT_EQ(qnv5_pcm_valid_count(), 16u);
  ASSERT_TRUE(Cached(dirs_[0]));  // a hit: now the most recently used
  ASSERT_EQ(qnv5_pcm_save_path(&dirs_[16]), 0);
  EXPECT_EQ(qnv5_pcm_valid_count(), 13u) << "four went to make room for one";
  EXPECT_TRUE(Cached(dirs_[0])) << "the entry just used stays";
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Cached(dirs_[i])) << i;
  for (int i = 5; i <= 16; ++i) EXPECT_TRUE(Cached(dirs_[i])) << i;
  for (int i = 17; i <= 19; ++i) ASSERT_EQ(qnv5_pcm_save_path(&dirs_[i]), 0);
  EXPECT_EQ(qnv5_pcm_valid_count(), 16u) << "the next three saves needed no eviction";
}

TEST_F(PathCache, NamesAreExactAndKeyedByVolumeAndParent) {
  const t_file_table_entry music = Dir(0, 2, 7, u"Music");
  ASSERT_EQ(qnv5_pcm_save_path(&music), 0);
  EXPECT_TRUE(Cached(music));
  EXPECT_FALSE(Cached(Dir(0, 2, 7, u"music"))) << "names that differ in case are different keys";
  EXPECT_FALSE(Cached(Dir(1, 2, 7, u"Music")));
  EXPECT_FALSE(Cached(Dir(0, 3, 7, u"Music")));
  t_file_table_entry out{};
  ASSERT_EQ(qnv5_pcm_get_path(0, 2, &music.sName, &out), 0);
  EXPECT_EQ(out.stListBCE.pNext, &out.stListBCE) << "a copy belongs to no block list";
}

TEST_F(PathCache, DirectoriesAreDroppedAndRefreshedByIdentity) {
  Fill();
  t_file_table_entry renamed = dirs_[3];
  renamed.dwAttribute = 0x12;
  renamed.dwMtime = 0x12345678;
  qnv5_pcm_update_stat(&renamed);
  t_file_table_entry out{};
  ASSERT_EQ(qnv5_pcm_get_path(0, 2, &dirs_[3].sName, &out), 0);
  EXPECT_EQ(out.dwAttribute, 0x12u);
  EXPECT_EQ(out.dwMtime, 0x12345678u);
  t_file_table_entry file = dirs_[4];
  file.dwAttribute = 0x20;
  qnv5_pcm_update_stat(&file);
  ASSERT_EQ(qnv5_pcm_get_path(0, 2, &dirs_[4].sName, &out), 0);
  EXPECT_EQ(out.dwAttribute, 0x10u) << "only a directory's status is taken";

  qnv5_pcm_remove_path(&dirs_[3]);
  EXPECT_FALSE(Cached(dirs_[3]));
  EXPECT_EQ(qnv5_pcm_valid_count(), 15u);

  t_file_table_entry other = Dir(1, 2, 200, u"x");
  ASSERT_EQ(qnv5_pcm_save_path(&other), 0);
  EXPECT_EQ(qnv5_pcm_flush_dev(0), 16);
  EXPECT_EQ(qnv5_pcm_valid_count(), 1u) << "only volume 0 went";
  EXPECT_TRUE(Cached(other));
  qnv5_pcm_flush_dev(qnv5_volume_count);
  EXPECT_EQ(qnv5_pcm_valid_count(), 0u) << "the volume count empties the whole cache";
}

// The FAT lookup keeps the directories it finds, answers from them, and a volume's entries go
// with its unmount.
class PathCacheLookup : public qnv5test::ApiTest {};

TEST_F(PathCacheLookup, LookupsFillItAndUnmountEmptiesIt) {
  MakeCard(8192, "-F 12", {"mmd ::Music ::Music/Deep", "mcopy " + HostFile("x", "x") + " ::Music/Deep"});
  Run([&] {
    Mount();
    EXPECT_EQ(qnv5_pcm_valid_count(), 0u);
    EXPECT_EQ(ReadAll(u"/b/Music/Deep/x"), "x");
    EXPECT_EQ(qnv5_pcm_valid_count(), 2u) << "the two folders on the way, not the file";
    const int reads = card_->reads();
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/b/Music/Deep", &st), 0);
    EXPECT_EQ(card_->reads(), reads) << "answered without reading a directory";
    t_DIR* d = qnv5_opendir(u"/b/Music/Deep");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(qnv5_open(u"/b/Music/Deep", O_RDONLY), -1) << "a cached directory is still no file";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EISDIR);
    EXPECT_EQ(qnv5_closedir(d), 0);
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    EXPECT_EQ(qnv5_pcm_valid_count(), 0u);
  });
}

}  // namespace
