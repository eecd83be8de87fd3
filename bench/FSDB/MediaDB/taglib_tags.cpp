// The anchor of the library rebuild's benchmarks: a small TagLib program that reads the tags of
// every file named on its command line, as a host tool doing the rebuild's reading would.
// Prints how many files had a title and an album; exits 1 when a file could not be read.
//
//   taglib_tags FILE...

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

int main(int argc, char** argv) {
  int tagged = 0, unread = 0;
  for (int i = 1; i < argc; ++i) {
    TagLib::FileRef f(argv[i]);
    if (f.isNull() || f.tag() == nullptr) {
      ++unread;
      continue;
    }
    if (!f.tag()->title().isEmpty() && !f.tag()->album().isEmpty()) ++tagged;
  }
  std::printf("%d of %d files with a title and an album\n", tagged, argc - 1);
  return unread == 0 ? 0 : 1;
}
