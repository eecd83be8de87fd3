// Path names: how a wide path splits into components (limits, "." and "..", blanks), and how
// hashed directory names translate for directory and for file calls.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_fm.h"

namespace {

std::string Narrow(const t_char* s) {
  std::string out;
  for (; *s != 0; ++s) out += static_cast<char>(*s);
  return out;
}

struct Split {
  t_int32 count = 0;
  std::vector<std::string> parts;
};

// Splits a path (relative to a start of the given depth and byte length when start is true).
Split SplitPath(const std::u16string& path, bool start = false, t_uint16 depth = 0, t_uint16 length = 0) {
  t_char buffer[QNV5_PATH_BUFFER_CHARS];
  t_char* list[QNV5_PATH_COMPONENTS];
  t_file_table_entry from{};
  from.wPathCmptCnt = depth;
  from.wPathLength = length;
  Split s;
  s.count = qnv5_vm_resolve_name(start ? &from : nullptr, reinterpret_cast<const t_char*>(path.c_str()), buffer, list);
  for (t_int32 i = 0; i < s.count; ++i) s.parts.push_back(Narrow(list[i]));
  return s;
}

std::u16string Repeat(const std::u16string& part, int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

TEST(PathSplit, ComponentsDotsBlanksAndLimits) {
  struct Case {
    const char* name;
    std::u16string path;
    t_int32 count;  // or the error
    std::vector<std::string> parts;
  };
  const std::u16string c255 = Repeat(u"x", 255);
  const Case kCases[] = {
      {"a plain path", u"/a/Music/song.mp3", 2, {"Music", "song.mp3"}},
      {"\"..\" takes the previous component away", u"/a/x/../y", 1, {"y"}},
      {"\"..\" at the top is dropped", u"/a/../y", 1, {"y"}},
      {"\".\" is dropped", u"/a/./y/.", 1, {"y"}},
      {"three dots are a name", u"/a/.../x", 2, {"...", "x"}},
      {"two dots and more are a name", u"/a/..x", 1, {"..x"}},
      {"a trailing blank goes", u"/a/x /y", 2, {"x", "y"}},
      {"a leading space stays", u"/a/ x/y", 2, {" x", "y"}},
      {"a space and a dot are \".\"", u"/a/ ./y", 1, {"y"}},
      {"backslashes and control blanks separate", u"/a/\tx\\y\r\n", 2, {"x", "y"}},
      {"a bare drive", u"/a/", 0, {}},
      {"a drive without its slash", u"/a", QNV5_EFAULT, {}},
      {"sixteen components", u"/a" + Repeat(u"/p", 16), 16, {}},
      {"seventeen components", u"/a" + Repeat(u"/p", 17), QNV5_EINVALIDPATH, {}},
      {"a component of 255 characters", u"/a/" + c255, 1, {}},
      {"a component of 256 characters", u"/a/" + c255 + u"x", QNV5_ETOOLONG, {}},
      {"1024 characters", u"/a/" + Repeat(c255 + u"/", 3) + Repeat(u"y", 253), 4, {}},
      {"1025 characters", u"/a/" + Repeat(c255 + u"/", 3) + Repeat(u"y", 254), QNV5_ENAMETOOLONG, {}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    const Split s = SplitPath(k.path);
    EXPECT_EQ(s.count, k.count);
    if (!k.parts.empty()) {
      EXPECT_EQ(s.parts, k.parts);
    }
  }
}

TEST(PathSplit, RelativePathsCountTheirStartsDepthAndLength) {
  EXPECT_EQ(SplitPath(u"x", true, 15).count, 1);
  EXPECT_EQ(SplitPath(u"x/y", true, 15).count, QNV5_EINVALIDPATH) << "16 components in all at most";
  EXPECT_EQ(SplitPath(u"../x", true, 3).parts, std::vector<std::string>{"x"}) << "no climbing above the start";
  EXPECT_EQ(SplitPath(Repeat(u"y", 20), true, 5, 995).count, 1);
  EXPECT_EQ(SplitPath(Repeat(u"y", 22), true, 5, 995).count, QNV5_ENAMETOOLONG);
}

TEST(HashedNames, TheChecksumWeightsEachCharacterByItsPlace) {
  EXPECT_EQ(qnv5_vm_get_chksum(u"abc"), 0 * 0x61 + 1 * 0x62 + 2 * 0x63);
  EXPECT_EQ(qnv5_vm_get_chksum(u"abc"), 296);
  EXPECT_EQ(qnv5_vm_get_chksum(u"z"), 0) << "the first character weighs nothing";
  EXPECT_EQ(qnv5_vm_get_chksum(u"\u0161a"), 0x61) << "only the low byte of a character counts";
}

struct Translation {
  const char* name;
  std::vector<std::u16string> in;
  bool dir;
  bool hashed;
  std::vector<std::string> out;
};

void Check(const Translation& t) {
  SCOPED_TRACE(t.name);
  std::vector<std::u16string> storage = t.in;
  t_char* list[QNV5_PATH_COMPONENTS] = {};
  for (size_t i = 0; i < storage.size(); ++i) list[i] = reinterpret_cast<t_char*>(storage[i].data());
  t_int32 count = static_cast<t_int32>(storage.size());
  t_boolean hashed = QNV5_TRUE;
  qnv5_vm_trans_hashpath(list, &count, &hashed, t.dir ? QNV5_TRUE : QNV5_FALSE);
  EXPECT_EQ(hashed != 0, t.hashed);
  std::vector<std::string> out;
  for (t_int32 i = 0; i < count; ++i) out.push_back(Narrow(list[i]));
  EXPECT_EQ(out, t.out);
}

TEST(HashedNames, FilePathsGoToTheSubdirectoryOfTheirChecksum) {
  const Translation kCases[] = {
      {"N 16", {u"$m$16$", u"abc"}, false, true, {"m", "8", "abc"}},
      {"N 64", {u"$m$64$", u"abc"}, false, true, {"m", "40", "abc"}},
      {"N 1", {u"$m$1$", u"abc"}, false, true, {"m", "0", "abc"}},
      {"deeper", {u"Music", u"$m$16$", u"abc"}, false, true, {"Music", "m", "8", "abc"}},
      {"leading zeros in N", {u"$m$016$", u"abc"}, false, true, {"m", "8", "abc"}},
      {"N 12 is no power of two", {u"$m$12$", u"abc"}, false, false, {"$m$12$", "abc"}},
      {"N 0", {u"$m$0$", u"abc"}, false, false, {"$m$0$", "abc"}},
      {"N 128", {u"$m$128$", u"abc"}, false, false, {"$m$128$", "abc"}},
      {"no name", {u"$$16$", u"abc"}, false, false, {"$$16$", "abc"}},
      {"no digits", {u"$m$$", u"abc"}, false, false, {"$m$$", "abc"}},
      {"something after", {u"$m$16$x", u"abc"}, false, false, {"$m$16$x", "abc"}},
      {"the hashed name last is no file path", {u"Music", u"$m$16$"}, false, false, {"Music", "$m$16$"}},
      {"a single component", {u"abc"}, false, false, {"abc"}},
  };
  for (const auto& t : kCases) Check(t);
}

TEST(HashedNames, DirectoryPathsNameTheDirectoryAndItsCount) {
  const Translation kCases[] = {
      {"N 16", {u"$m$16$"}, true, true, {"m", "16"}},
      {"deeper", {u"a", u"$m$4$"}, true, true, {"a", "m", "4"}},
      {"N 3", {u"$m$3$"}, true, false, {"$m$3$"}},
      {"a file inside is no directory path", {u"$m$16$", u"abc"}, true, false, {"$m$16$", "abc"}},
  };
  for (const auto& t : kCases) Check(t);
}

}  // namespace
