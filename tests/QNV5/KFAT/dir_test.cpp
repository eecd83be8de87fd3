// Directories of volumes that mtools filled: every folder lists the same names (long and
// short, in their case) and sizes as mdir, every name is found again (in any case), every file
// reads back byte for byte, and the free count is fsck.fat's. Then the scanner's own rules:
// broken long-name sequences, a full FAT16 root, listing that gives back clusters holding only
// deleted entries, emptiness, and entry sets changed in place.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Listed;
using qnv5test::Medium;
using qnv5test::narrow;

// What mdir shows of one folder: displayed name to size (-1 for a folder).
std::map<std::string, long> mdir(const Medium& m, const std::string& folder) {
  const std::string out = qnv5test::run("LC_ALL=C.UTF-8 mdir -a -i " + m.mtools() + " '::" + folder + "'");
  static const std::regex line(R"(^(\S+)\s+(\S*)\s+(\d+|<DIR>)\s+\d{4}-\d\d-\d\d\s+\d+:\d\d\s*(.*)$)");
  std::map<std::string, long> names;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::smatch mt;
    if (!std::regex_match(l, mt, line)) continue;
    std::string shown = mt[4].str();
    if (shown.empty()) shown = mt[2].str().empty() ? mt[1].str() : mt[1].str() + "." + mt[2].str();
    if (shown == "." || shown == "..") continue;
    names[shown] = mt[3] == "<DIR>" ? -1 : std::stol(mt[3]);
  }
  return names;
}

// The content the population script gives file number n.
std::string content(int n, size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((n * 31 + i * 7 + i / 509) & 0xFF);
  return s;
}

struct File {
  std::string path;  // below the root, UTF-8
  size_t size;
};

class Directories : public qnv5test::FatTest {
 protected:
  // Folders and files made by mcopy from a tree staged on the host; some tracks deleted
  // again and more added after them, so that folders hold deleted entries between live ones
  // and long names run across cluster boundaries.
  void populate(const Medium& m) {
    std::vector<File> files = {
        {"/readme.txt", 3},
        {"/README2.TXT", 700},
        {"/Long File Name.txt", 5000},
        {"/a+b.txt", 10},
        {"/MixedCase.Txt", 1},
        {"/\u00dcn\u00efc\u00f6d\u00e9 name.txt", 1200},
        {"/abcdefghijklmnopqrstuv.txt", 26},   // 26 characters: two full long-name entries
        {"/abcdefghijklmnopqrstuvw.txt", 27},  // 27: a third entry with one character
        {"/" + std::string(250, 'x') + ".txt", 254},
        {"/empty.dat", 0},
        {"/Docs/readme.TXT", 99},
        {"/Docs/ReadMe.TXT.bak", 98},
        {"/Docs/Deep/Er/Folder/Levels/Here/leaf.txt", 33},
    };
    for (int i = 0; i < 40; ++i) {
      files.push_back({"/Music/Track " + std::to_string(i) + " - A Rather Long Title.mp3", static_cast<size_t>(100 * i + 1)});
    }
    const std::string first = scratch("first"), later = scratch("later");
    std::string deleted;
    for (size_t n = 0; n < files.size(); ++n) {
      const bool is_later = files[n].path.find("/Music/") == 0 && n % 4 == 3;
      const std::string path = (is_later ? later : first) + files[n].path;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::ofstream(path, std::ios::binary) << content(static_cast<int>(n), files[n].size);
      contents_[files[n].path] = content(static_cast<int>(n), files[n].size);
      if (files[n].path.find("/Music/") == 0 && n % 5 == 0 && !is_later) {
        deleted += " '::" + files[n].path + "'";
        contents_.erase(files[n].path);
      }
    }
    const std::string mt = "LC_ALL=C.UTF-8 ";
    qnv5test::run(mt + "mcopy -s -i " + m.mtools() + " '" + first + "'/* ::/");
    qnv5test::run(mt + "mdel -i " + m.mtools() + deleted);
    qnv5test::run(mt + "mcopy -s -i " + m.mtools() + " '" + later + "/Music' ::/");
  }

  void check_folder(const Medium& m, t_file_table_entry& dir, const std::string& folder) {
    SCOPED_TRACE("folder " + folder);
    const auto expected = mdir(m, folder.empty() ? "/" : folder);
    EXPECT_FALSE(expected.empty());
    ++folders_;
    std::map<std::string, long> ours;
    for (const Listed& l : qnv5test::list_dir(dir)) {
      if (l.name == u"." || l.name == u"..") continue;
      ours[narrow(l.name)] = (l.stat.st_mode & enuFAT_ATTR_DIR) ? -1 : static_cast<long>(l.stat.st_size);
    }
    EXPECT_EQ(ours, expected);
    for (const auto& [name, size] : ours) {
      std::u16string wide;
      for (size_t i = 0; i < name.size();) {  // UTF-8 back to UCS-2
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
          wide += c;
          i += 1;
        } else if (c < 0xE0) {
          wide += static_cast<char16_t>((c & 0x1F) << 6 | (name[i + 1] & 0x3F));
          i += 2;
        } else {
          wide += static_cast<char16_t>((c & 0x0F) << 12 | (name[i + 1] & 0x3F) << 6 | (name[i + 2] & 0x3F));
          i += 3;
        }
      }
      // Found by its name and by its name in upper case, and named as the volume keeps it.
      for (const std::u16string& asked : {wide, upper(wide)}) {
        auto child = qnv5test::probe(asked);
        ASSERT_EQ(qnv5_fs_kfat_lookup(&dir, child.get(), 0), 0) << name;
        EXPECT_EQ(narrow(qnv5test::u16(child->sName.str)), name);
        EXPECT_EQ(child->dwSize, static_cast<t_uint32>(size < 0 ? 0 : size));
        if (size < 0 && asked == wide) {
          child->dwFlags = enuFILE_VALID | enuFILE_DIR;
          check_folder(m, *child, folder + "/" + name);
        } else if (asked == wide && size > 0) {
          std::string data(static_cast<size_t>(size), '\0');
          ASSERT_EQ(qnv5_fs_kfat_read(child.get(), 0, reinterpret_cast<t_uint8*>(data.data()), static_cast<t_uint32>(size)), size);
          EXPECT_TRUE(data == contents_[folder + "/" + name]) << name;
        }
      }
    }
  }

  static std::u16string upper(std::u16string s) {
    qnv5_towupper_str(reinterpret_cast<t_char*>(s.data()), static_cast<t_uint32>(s.size()));
    return s;
  }

  std::map<std::string, std::string> contents_;
  int folders_ = 0;
};

TEST_F(Directories, ListingsLookupsAndReadsAgreeWithMtools) {
  struct Case {
    const char* options;
    uint32_t sectors;
    const char* partitions;
  };
  const Case cases[] = {
      {"-F 12 -s 2", 8000, ""},
      {"-F 16 -s 1", 40000, ""},
      {"-F 16 -s 4", 70000, "2048,,6\n"},
      {"-F 32 -s 1", 140000, ""},
  };
  RunFat([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.options);
      contents_.clear();
      Medium& m = medium(c.sectors, c.partitions);
      mkfs(m, c.options);
      populate(m);
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_NO_LOG), 0);  // the tree as mtools made it
      folders_ = 0;
      check_folder(m, root(), "");
      EXPECT_EQ(folders_, 8);
      t_statfs st = {};
      ASSERT_EQ(qnv5_fs_kfat_statfs(0, &st), 0);
      int status = 0;
      const std::string out = qnv5test::fsck(m, scratch("f.img"), &status);
      std::smatch match;
      ASSERT_TRUE(std::regex_search(out, match, std::regex(R"((\d+)/(\d+) clusters)")));
      EXPECT_EQ(st.f_bfree, std::stoul(match[2]) - std::stoul(match[1]));
      ASSERT_EQ(unmount(), 0);
      qnv5_ddm_deallocate(&stLDev[m.ldev]);
      qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE);
    }
  });
}

// Entries written straight into the image, for what mtools would never write.
class ScannerRules : public Directories {
 protected:
  void put_root_entries(const Medium& m, const std::vector<t_dir_entry>& entries) {
    t_kfat_boot_record k = {};
    ASSERT_EQ(qnv5_fs_kfat_decode_boot_sector(qnv5test::read_sectors(m.image, 0, 1).data(), &k), 0);
    std::fstream f(m.image, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(k.dwFirstRootSector) * 512);
    f.write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * 32));
  }
  static t_dir_entry short_entry(const char* name11) {
    t_dir_entry e = {};
    std::memcpy(e.sDir_Name, name11, 11);
    e.cDir_Attr = enuFAT_ATTR_ARCH;
    return e;
  }
  // A long-name set for `name` in front of a short entry.
  static std::vector<t_dir_entry> set_for(const std::u16string& name, const char* name11) {
    t_kfat_string n{};
    name.copy(reinterpret_cast<char16_t*>(n.sName), 257);
    n.dwLength = static_cast<t_uint32>(name.size());
    const t_uint32 longs = qnv5_fs_kfat_lfn_entry_count(n.dwLength);
    std::vector<t_dir_entry> set(longs + 1);
    set[longs] = short_entry(name11);
    qnv5_fs_kfat_make_dir_entries(set.data(), longs, &n);
    return set;
  }
  t_volume_table_entry& vol() { return stVolumeTable[0]; }
};

TEST_F(ScannerRules, BrokenLongNameSequences) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 1");
  std::vector<t_dir_entry> entries;
  // 0x43, 0x02, short: number 1 is missing, the set still has both long-name entries.
  auto a = set_for(u"abcdefghijklmnopqrstuvwxyz0123456789", "BROKEN1 TXT");
  entries.insert(entries.end(), {a[0], a[1], a[3]});
  // 0x42, 0x02, 0x01, short: the second 0x02 breaks the sequence; the short entry stands alone.
  auto b = set_for(u"abcdefghijklmnopqrstuvwxyz", "BROKEN2 TXT");
  entries.insert(entries.end(), {b[0], b[1], b[1], b[2]});
  // Ordinal 0x55 (number 21) is no sequence at all.
  auto c = set_for(u"abc", "BROKEN3 TXT");
  c[0].sDir_Name[0] = 0x55;
  entries.insert(entries.end(), c.begin(), c.end());
  // A set whose checksum does not match its short entry lists under the short name.
  auto d = set_for(u"checksum mismatch.txt", "CHECKS~1TXT");
  d[0].sDir_Name[5] ^= 1;
  d[1].sDir_Name[5] ^= 1;
  d.back().sDir_Name[7] = '2';
  entries.insert(entries.end(), d.begin(), d.end());
  put_root_entries(m, entries);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_NO_LOG), 0);
    auto child = qnv5test::probe(u"x");
    t_dir_entry set[KFAT_LFN_FETCH_SLOT_COUNT];
    t_uint32 n = 0, longs = 0;
    root().u.kfat.dwCurrentOffset = 0;
    ASSERT_EQ(qnv5_fs_kfat_get_directory_entry(&vol(), &root(), child.get(), set, &n, &longs), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(longs, 2u);
    EXPECT_EQ(std::memcmp(set[2].sDir_Name, "BROKEN1 TXT", 11), 0);
    EXPECT_EQ(child->u.kfat.dwParentClusterStartOffset, 0u);
    EXPECT_EQ(child->u.kfat.dwParentClusterEndOffset, 64u);
    ASSERT_EQ(qnv5_fs_kfat_get_directory_entry(&vol(), &root(), child.get(), set, &n, &longs), 0);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(std::memcmp(set[0].sDir_Name, "BROKEN2 TXT", 11), 0);
    ASSERT_EQ(qnv5_fs_kfat_get_directory_entry(&vol(), &root(), child.get(), set, &n, &longs), 0);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(std::memcmp(set[0].sDir_Name, "BROKEN3 TXT", 11), 0);

    std::vector<std::u16string> names;
    for (const auto& l : qnv5test::list_dir(root())) names.push_back(l.name);
    // The first set's long name is read from its two pieces (14 to 26, then 27 on) and used, as
    // its checksum matches; the last set's does not match and shows the short name.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"nopqrstuvwxyz0123456789", u"BROKEN2.TXT", u"BROKEN3.TXT",
                                                   u"CHECKS~2.TXT"}));
  });
}

TEST_F(ScannerRules, AFullFat16RootEndsAtItsLastEntry) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 1 -r 16");
  std::vector<t_dir_entry> entries;
  for (int i = 0; i < 16; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "FILE%02d  TXT", i);
    entries.push_back(short_entry(name));
  }
  put_root_entries(m, entries);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m), 0);
    EXPECT_EQ(qnv5test::list_dir(root()).size(), 16u);
    t_dir_entry e;
    root().u.kfat.dwCurrentOffset = 16 * 32;
    EXPECT_EQ(qnv5_fs_kfat_get_directory_entry1(&vol(), &root(), &e), QNV5_EEOC);
    auto child = qnv5test::probe(u"new.txt");
    EXPECT_EQ(qnv5_fs_kfat_lookup(&root(), child.get(), 0), QNV5_ENOENT);
    EXPECT_EQ(child->u.kfat.stEODI.dwEOD_Offset, 16u * 32);
    EXPECT_EQ(child->u.kfat.stEODI.dwEC_EntryCount, 0u);  // no room anywhere
  });
}

// Listing a folder whose last clusters hold only deleted entries gives those clusters back;
// the volume stays clean for fsck.fat and mtools still lists what is left.
TEST_F(ScannerRules, ListingGivesBackClustersOfDeletedEntries) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 1");
  qnv5test::run("mmd -i " + m.mtools() + " ::/Many");
  std::string all, gone;
  const std::string src = scratch("f");
  qnv5test::run("echo x > '" + src + "'");
  for (int i = 1; i <= 50; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    all += " '" + std::string(scratch(name)) + "'";
    std::filesystem::copy_file(src, scratch(name));
    if (i >= 14) gone += " ::/Many/" + std::string(name);  // F13 ends inside the first cluster
  }
  qnv5test::run("mcopy -i " + m.mtools() + all + " ::/Many");
  qnv5test::run("mdel -i " + m.mtools() + gone);
  RunFat([&] {
    attach(m);
    // Read-only: nothing is given back.
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_RDONLY), 0);
    auto many = qnv5test::walk(root(), u"Many");
    ASSERT_NE(many, nullptr);
    const t_uint32 first = many->dwMe;
    EXPECT_EQ(qnv5test::list_dir(*many).size(), 15u);  // ".", ".." and 13 files
    t_uint32 length = 0;
    for (t_uint32 cl = first; qnv5_fs_kfat_is_cluster(&vol().stBootRecord.u.kbr, cl); ++length) {
      ASSERT_EQ(qnv5_fs_kfat_cache_get(&vol(), cl, &cl), 0);
    }
    EXPECT_EQ(length, 4u);
    ASSERT_EQ(unmount(), 0);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    t_statfs before = {};
    ASSERT_EQ(qnv5_fs_kfat_statfs(0, &before), 0);
    many = qnv5test::walk(root(), u"Many");
    EXPECT_EQ(qnv5test::list_dir(*many).size(), 15u);
    t_uint32 next = 0;
    ASSERT_EQ(qnv5_fs_kfat_cache_get(&vol(), first, &next), 0);
    EXPECT_GE(next, KFAT16_RESERVED);  // one cluster left
    t_statfs after = {};
    ASSERT_EQ(qnv5_fs_kfat_statfs(0, &after), 0);
    EXPECT_EQ(after.f_bfree, before.f_bfree + 3);
    EXPECT_EQ(qnv5_fs_kfat_dir_empty(&vol(), many.get()), 0);
    ASSERT_EQ(unmount(), 0);
  });
  int status = 0;
  const std::string out = qnv5test::fsck(m, scratch("f.img"), &status);
  EXPECT_EQ(status, 0) << out;
  const auto listed = mdir(m, "/Many");
  EXPECT_EQ(listed.size(), 13u);
}

TEST_F(ScannerRules, LookupFlagsCaseAndEmptiness) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 1 -n MYLABEL");
  qnv5test::run("mmd -i " + m.mtools() + " ::/Folder ::/Hollow");
  qnv5test::run("echo x > '" + scratch("readme.txt") + "'");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("readme.txt") + "' ::/readme.txt");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("readme.txt") + "' ::/Hollow/gone.txt");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("readme.txt") + "' '::/Folder/Quite Long Name.txt'");
  qnv5test::run("mdel -i " + m.mtools() + " ::/Hollow/gone.txt");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m), 0);
    struct Case {
      std::u16string name;
      t_uint32 flags;
      t_int32 result;
      std::u16string named;
    };
    const Case cases[] = {
        {u"readme.txt", 0, 0, u"readme.txt"},
        {u"ReadMe.txt", 0, 0, u"readme.txt"},  // through the 8.3 comparison
        {u"README.TXT", enuLOOK_SHORT, 0, u"readme.txt"},
        {u"readme.txt", enuLOOK_DIR_ONLY, QNV5_ENOTDIR, u""},
        {u"FOLDER", enuLOOK_FILE_ONLY, QNV5_EISDIR, u""},
        {u"folder", enuLOOK_DIR_ONLY, 0, u"Folder"},
        {u"MYLABEL", 0, QNV5_ENOENT, u""},  // the volume label is no file
        {u"missing.txt", 0, QNV5_ENOENT, u""},
        {u"readme.txt", enuLOOK_NONE, QNV5_ENOENT, u""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(narrow(c.name));
      auto child = qnv5test::probe(c.name);
      EXPECT_EQ(qnv5_fs_kfat_lookup(&root(), child.get(), c.flags), c.result);
      if (c.result == 0) {
        EXPECT_EQ(qnv5test::u16(child->sName.str), c.named);
      }
    }
    auto folder = qnv5test::walk(root(), u"FOLDER");
    auto file = qnv5test::probe(u"QUITE LONG NAME.TXT");
    ASSERT_EQ(qnv5_fs_kfat_lookup(folder.get(), file.get(), 0), 0);
    EXPECT_EQ(qnv5test::u16(file->sName.str), u"Quite Long Name.txt");  // as the volume keeps it
    EXPECT_EQ(file->dwSize, 2u);
    EXPECT_EQ(file->u.kfat.dwParentFirstCluster, folder->dwMe);

    // Not blank, or both blank: no lookup.
    auto blank = qnv5test::probe(u"x");
    EXPECT_EQ(qnv5_fs_kfat_lookup(blank.get(), qnv5test::probe(u"y").get(), 0), QNV5_EPROG);
    EXPECT_EQ(qnv5_fs_kfat_lookup(&root(), folder.get(), 0), QNV5_EPROG);

    auto hollow = qnv5test::walk(root(), u"Hollow");
    EXPECT_EQ(qnv5_fs_kfat_dir_empty(&vol(), hollow.get()), 1);
    EXPECT_EQ(qnv5_fs_kfat_dir_empty(&vol(), folder.get()), 0);
    EXPECT_EQ(qnv5_fs_kfat_dir_empty(&vol(), &root()), 0);

    // A caller may ask for the short names.
    t_dirent d{};
    d.d_name[256] = u'A';
    ASSERT_GT(qnv5_fs_kfat_readdir(folder.get(), 64, &d), 0);
    EXPECT_EQ(qnv5test::u16(d.d_name), u"QUITEL~1.TXT");
  });
}

// In place: a file's entry set deleted and restored, then deleted with its chain released;
// fsck.fat finds the volume clean (FSInfo included) and mtools no longer lists the file.
TEST_F(ScannerRules, EntrySetsChangedInPlace) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  qnv5test::run("head -c 3000 /dev/urandom > '" + scratch("d") + "'");
  qnv5test::run("mmd -i " + m.mtools() + " ::/Sub ::/Sub/Inner");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("d") + "' '::/Sub/A Long Named File.bin'");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("d") + "' ::/Sub/KEEP.BIN");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    auto sub = qnv5test::walk(root(), u"Sub");
    auto file = qnv5test::probe(u"a long named file.bin");
    ASSERT_EQ(qnv5_fs_kfat_lookup(sub.get(), file.get(), 0), 0);
    t_kfat_file_table_entry& f = file->u.kfat;
    EXPECT_EQ(f.dwParentClusterEndOffset - f.dwParentClusterStartOffset, 64u);  // two long-name entries

    t_dir_entry set[3];
    ASSERT_EQ(qnv5_fs_kfat_dir_read_dentry(&vol(), sub.get(), &f, set, enuDE_ALL), 0);
    EXPECT_EQ(set[0].sDir_Name[0], 0x42);
    ASSERT_EQ(qnv5_fs_kfat_dir_erase_dentry(&vol(), sub.get(), &f, enuDE_ALL | enuDE_UNDO), 0);
    EXPECT_EQ(qnv5test::list_dir(*sub).size(), 4u);  // ".", "..", Inner, KEEP.BIN
    ASSERT_EQ(qnv5_fs_kfat_dir_unerase_dentry(&vol(), sub.get(), &f, set[2].sDir_Name[0], enuDE_ALL), 0);
    auto again = qnv5test::probe(u"A Long Named File.bin");
    ASSERT_EQ(qnv5_fs_kfat_lookup(sub.get(), again.get(), 0), 0);

    // The short entry alone, rewritten with a new size and put back.
    t_dir_entry e;
    ASSERT_EQ(qnv5_fs_kfat_dir_read_dentry(&vol(), sub.get(), &f, &e, enuDE_SFN), 0);
    e.dwDir_FileSize = 2999;
    ASSERT_EQ(qnv5_fs_kfat_dir_write_dentry(&vol(), sub.get(), &f, &e, enuDE_SFN | enuDE_UNDO), 0);
    auto sized = qnv5test::probe(u"A Long Named File.bin");
    ASSERT_EQ(qnv5_fs_kfat_lookup(sub.get(), sized.get(), 0), 0);
    EXPECT_EQ(sized->dwSize, 2999u);

    // ".." of a folder made right in the FAT32 root holds 0, so there is nothing to change.
    const int writes = m.device->writes();
    sub->u.kfat.dwParentFirstCluster = vol().stBootRecord.u.kbr.dwRootCluster;
    ASSERT_EQ(qnv5_fs_kfat_dir_update_dotdot(&vol(), sub.get()), 0);
    auto inner = qnv5test::walk(*sub, u"Inner");
    ASSERT_EQ(qnv5_fs_kfat_dir_update_dotdot(&vol(), inner.get()), 0);
    EXPECT_EQ(m.device->writes(), writes);

    ASSERT_EQ(qnv5_fs_kfat_dir_erase_dentry(&vol(), sub.get(), &f, enuDE_ALL), 0);
    EXPECT_EQ(qnv5_fs_kfat_unlink_chain(&vol(), file->dwMe, 0, 0), 6);
    ASSERT_EQ(unmount(), 0);
  });
  int status = 0;
  const std::string out = qnv5test::fsck(m, scratch("f.img"), &status);
  EXPECT_EQ(status, 0) << out;
  const auto listed = mdir(m, "/Sub");
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.count("KEEP.BIN"), 1u);
}

}  // namespace
