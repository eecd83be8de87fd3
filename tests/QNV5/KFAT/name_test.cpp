// Long and short names: basis short names, name types and case flags for the cases that
// matter, numeric tails against tails mtools chose itself, long-name entries built and read
// back, and 8.3 entries shown the way the volume's case flags ask.

#include <cstring>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;
using qnv5test::narrow;

t_kfat_string kname(const std::u16string& s) {
  t_kfat_string n{};
  s.copy(reinterpret_cast<char16_t*>(n.sName), 257);
  n.dwLength = static_cast<t_uint32>(s.size());
  return n;
}

std::string dos(const t_uint8* d) { return std::string(reinterpret_cast<const char*>(d), 11); }

class Names : public qnv5test::FatTest {};

TEST_F(Names, BasisShortNamesTypesAndCaseFlags) {
  struct Case {
    std::u16string name;
    std::string basis;     // the basis short name
    t_int32 type;          // of the basis
    int exact;
    std::string dos;       // the 8.3 form a lookup compares
    t_uint32 name_type;    // after preparation
    t_uint8 flags;
  };
  const Case cases[] = {
      {u"readme.txt", "README.TXT", KFAT_LFN_SHORT, 1, "README  TXT", KFAT_LFN_SHORT, 0x18},
      {u"README.TXT", "README.TXT", KFAT_LFN_SHORT, 1, "README  TXT", KFAT_LFN_SHORT, 0x00},
      {u"Readme.txt", "README.TXT", KFAT_LFN_SHORT, 1, "README  TXT", KFAT_LFN_SEMI_SHORT, 0x00},
      {u"ReadMe.TXT", "README.TXT", KFAT_LFN_SHORT, 1, "README  TXT", KFAT_LFN_SEMI_SHORT, 0x00},
      {u"readme.TXT", "README.TXT", KFAT_LFN_SHORT, 1, "README  TXT", KFAT_LFN_SHORT, 0x08},
      {u"README.txt", "README.TXT", KFAT_LFN_SHORT, 1, "README  TXT", KFAT_LFN_SHORT, 0x10},
      {u"Long File Name.txt", "LONGFILE.TXT", KFAT_LFN_SEMI_SHORT, 0, "LONGFILETXT", KFAT_LFN_SEMI_SHORT, 0},
      {u"a+b.txt", "A+B.TXT", KFAT_LFN_SEMI_SHORT, 1, "A+B     TXT", KFAT_LFN_SEMI_SHORT, 0},
      {u"...abc", "ABC", KFAT_LFN_SEMI_SHORT, 0, "ABC        ", KFAT_LFN_SEMI_SHORT, 0},
      {u".profile", "PROFILE", KFAT_LFN_SEMI_SHORT, 0, "PROFILE    ", KFAT_LFN_SEMI_SHORT, 0},
      {u"archive.tar.gz", "ARCHIVET.GZ", KFAT_LFN_SEMI_SHORT, 0, "ARCHIVETGZ ", KFAT_LFN_SEMI_SHORT, 0},
      {u"Caf\u00e9.txt", "CAF\u00c9.TXT", KFAT_LFN_SEMI_SHORT, 1, "CAF\xc9    TXT", KFAT_LFN_SEMI_SHORT, 0},
      {u"DATA", "DATA", KFAT_LFN_SHORT, 1, "DATA       ", KFAT_LFN_SHORT, 0},
      {u"x.y.z", "XY.Z", KFAT_LFN_SEMI_SHORT, 0, "XY      Z  ", KFAT_LFN_SEMI_SHORT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    t_kfat_string n = kname(c.name);
    t_char basis[16] = {};
    t_int32 exact = -1;
    EXPECT_EQ(qnv5_fs_kfat_gen_shortname(basis, &n, &exact), c.type);
    EXPECT_EQ(narrow(qnv5test::u16(basis)), c.basis);
    EXPECT_EQ(exact, c.exact);

    auto child = qnv5test::probe(c.name);
    ASSERT_EQ(qnv5_fs_kfat_prepare_name(child.get(), 255, &exact), 0);
    EXPECT_EQ(dos(child->u.kfat.sShortNameDos), c.dos);
    EXPECT_EQ(child->u.kfat.dwNameType, c.name_type);
    EXPECT_EQ(child->u.kfat.stDir.cDir_NTRes, c.flags);
  }
}

TEST_F(Names, NamesThatCannotBeStored) {
  struct Case {
    std::u16string name;
    t_int32 result;
  };
  const Case cases[] = {
      {u"a:b", QNV5_EINVALID},        {u"star*.txt", QNV5_EINVALID}, {u". . .", QNV5_EINVALID},
      {u"tab\there", QNV5_EINVALID},  {std::u16string(256, u'n'), QNV5_ETOOLONG},
      {std::u16string(255, u'n'), 0}, {u"abc...", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.name).substr(0, 20));
    auto child = qnv5test::probe(c.name);
    t_int32 exact;
    EXPECT_EQ(qnv5_fs_kfat_prepare_name(child.get(), 255, &exact), c.result);
  }
  auto stripped = qnv5test::probe(u"abc. . ");
  t_int32 exact;
  ASSERT_EQ(qnv5_fs_kfat_prepare_name(stripped.get(), 255, &exact), 0);
  EXPECT_EQ(qnv5test::u16(stripped->sName.str), u"abc");

  EXPECT_EQ(qnv5_fs_kfat_check_preserved_name(reinterpret_cast<const t_uint8*>("CON     TXT")), QNV5_EINVAL);
  EXPECT_EQ(qnv5_fs_kfat_check_preserved_name(reinterpret_cast<const t_uint8*>("COM1       ")), QNV5_EINVAL);
  EXPECT_EQ(qnv5_fs_kfat_check_preserved_name(reinterpret_cast<const t_uint8*>("CONSOLE TXT")), 0);
}

// The basis names and tails of the published examples, against a directory where mtools
// chose tails for the same basis itself.
TEST_F(Names, NumericTails) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 1");
  qnv5test::run("mmd -i " + m.mtools() + " ::/Empty ::/Full");
  const std::string src = scratch("one");
  qnv5test::run("echo 1 > '" + src + "'");
  for (int i = 1; i <= 9; ++i) {
    qnv5test::run("mcopy -i " + m.mtools() + " '" + src + "' '::/Full/Long File Name " + std::to_string(i) + ".txt'");
  }
  ASSERT_NE(qnv5test::run("mdir -i " + m.mtools() + " ::/Full").find("LONGFI~9 TXT"), std::string::npos);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m), 0);
    struct Case {
      const char* folder;
      std::u16string name;
      const char* shown;
      const char* dos;
    };
    const Case cases[] = {
        {"Empty", u"Long File Name.txt", "LONGFI~1.TXT", "LONGFI~1TXT"},
        {"Empty", u"a+b.txt", "A_B~1.TXT", "A_B~1   TXT"},
        {"Full", u"Long File Name.txt", "LONGF~10.TXT", "LONGF~10TXT"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(narrow(c.name));
      auto dir = qnv5test::walk(root(), std::u16string(c.folder, c.folder + std::strlen(c.folder)), enuLOOK_DIR_ONLY);
      ASSERT_NE(dir, nullptr);
      auto child = qnv5test::probe(c.name);
      ASSERT_EQ(qnv5_fs_kfat_lookup(dir.get(), child.get(), 0), QNV5_ENOENT);
      qnv5_fs_kfat_replace_short_chars(child.get());
      ASSERT_EQ(qnv5_fs_kfat_find_short(dir.get(), child.get()), 0);
      EXPECT_EQ(narrow(qnv5test::u16(child->u.kfat.sShortName)), c.shown);
      EXPECT_EQ(dos(child->u.kfat.sShortNameDos), c.dos);
    }
  });

  const auto idx = [](const char* name, const char* basis) {
    return qnv5_fs_kfat_get_short_index(reinterpret_cast<const t_uint8*>(name), reinterpret_cast<const t_uint8*>(basis));
  };
  EXPECT_EQ(idx("LONGFI~1TXT", "LONGFILETXT"), 1u);
  EXPECT_EQ(idx("LONGF~10TXT", "LONGFILETXT"), 10u);
  EXPECT_EQ(idx("A_B~1   TXT", "A_B     TXT"), 1u);
  EXPECT_EQ(idx("A_B~1   TXT", "A_BCDEFGTXT"), 0u);  // a shorter tailed name of another basis
  EXPECT_EQ(idx("LONGFI~0TXT", "LONGFILETXT"), 0u);
  EXPECT_EQ(idx("LONGFI~XTXT", "LONGFILETXT"), 0u);
  EXPECT_EQ(idx("LONGFILETXT", "LONGFILETXT"), 0u);
  t_char out[16];
  qnv5_fs_kfat_insert_n(out, reinterpret_cast<const t_char*>(u"AB.C"), 123456);
  EXPECT_EQ(qnv5test::u16(out), u"A~123456.C");  // a long tail leaves room for one byte
  qnv5_fs_kfat_insert_n(out, reinterpret_cast<const t_char*>(u"ABCDEFGH"), 2);
  EXPECT_EQ(qnv5test::u16(out), u"ABCDEF~2");
}

TEST_F(Names, LongNameEntriesAreBuiltAndReadBack) {
  struct Case {
    size_t length;
    t_uint32 entries;
  };
  const Case cases[] = {{1, 1}, {13, 1}, {26, 2}, {27, 3}, {255, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char16_t>(u'a' + i % 26 + (i % 3 == 0 ? 0x100 : 0));
    const t_kfat_string n = kname(text);
    const t_uint32 longs = qnv5_fs_kfat_lfn_entry_count(static_cast<t_uint32>(c.length));
    ASSERT_EQ(longs, c.entries);
    t_dir_entry set[KFAT_LFN_FETCH_SLOT_COUNT] = {};
    std::memcpy(set[longs].sDir_Name, "ABCDEF~1TXT", 11);
    qnv5_fs_kfat_make_dir_entries(set, longs, &n);
    const auto* first = reinterpret_cast<const t_dir_entry_long*>(&set[0]);
    EXPECT_EQ(first->cDir_Ord, static_cast<t_uint8>(longs | 0x40));
    EXPECT_EQ(set[longs - 1].sDir_Name[0] & 0x3F, 1);
    EXPECT_EQ(first->cDir_Attr, 0x0F);
    EXPECT_EQ(first->cDir_Checksum, qnv5_fs_kfat_lfn_checksum(&set[longs]));
    // The last piece: the rest of the name, one 0x0000 and 0xFFFF after it, or nothing.
    t_char last[13];
    std::memcpy(last, first->sName1, 10);
    std::memcpy(last + 5, first->sName2, 12);
    std::memcpy(last + 11, first->sName3, 4);
    const size_t used = c.length - 13 * (longs - 1);
    for (size_t i = used; i < 13; ++i) EXPECT_EQ(last[i], i == used ? 0x0000 : 0xFFFF) << i;
    t_kfat_string back{};
    ASSERT_EQ(qnv5_fs_kfat_get_long_name(set, longs, longs, &back), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(back.sName), back.dwLength), text);

    // A short name changed afterwards gets its checksum copied into the long-name entries.
    set[longs].sDir_Name[6] = '2';
    EXPECT_EQ(qnv5_fs_kfat_get_long_name(set, longs, longs, &back), QNV5_EINVAL);
    qnv5_fs_kfat_set_dir_entries_checksum(set, longs);
    EXPECT_EQ(qnv5_fs_kfat_get_long_name(set, longs, longs, &back), 0);
  }
}

TEST_F(Names, ShortEntriesAreShownWithTheirCaseFlags) {
  struct Case {
    const char* stored;
    t_uint8 flags;
    std::u16string shown;
  };
  const Case cases[] = {
      {"README  TXT", 0x18, u"readme.txt"}, {"README  TXT", 0x08, u"readme.TXT"},
      {"README  TXT", 0x10, u"README.txt"}, {"README  TXT", 0x1C, u"README.TXT"},
      {"README  TXT", 0x00, u"README.TXT"}, {"MAKEFILE   ", 0x18, u"makefile"},
      {"\x05" "BC     TXT", 0x00, u"\u00e5BC.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    t_dir_entry e = {};
    std::memcpy(e.sDir_Name, c.stored, 11);
    e.cDir_NTRes = c.flags;
    qnv5_fs_kfat_adjust_case(&e);
    t_char shown[16];
    qnv5_fs_kfat_2oem_name(&e, shown);
    EXPECT_EQ(qnv5test::u16(shown), c.shown);
  }
  t_uint8 d[11];
  qnv5_fs_kfat_2dos_name(reinterpret_cast<const t_char*>(u"AB.C"), d);
  EXPECT_EQ(dos(d), "AB      C  ");
  qnv5_fs_kfat_2dos_name(reinterpret_cast<const t_char*>(u"ABCDEFGH"), d);
  EXPECT_EQ(dos(d), "ABCDEFGH   ");
}

}  // namespace
