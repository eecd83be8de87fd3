// The shell's file-system node: a current drive and directory, listings, directory and file
// commands with wildcards, drive mount, unmount, format and size, and the storage tests.

#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <vector>

#include "SerialKeyServer/inc/SerialParser.h"

// Wildcard file lists and path arithmetic against a current directory.
class CDirectory {
 public:
  static std::u16string ToUpper(const std::u16string& text);
  // '?' one character, '*' any run of characters (none too); the pattern must describe the
  // whole name. ASCII letters compare without case.
  static bool ParseWildCard(const std::u16string& name, const std::u16string& pattern);
  static bool IsAbsPath(const std::u16string& path) { return !path.empty() && path[0] == u'/'; }
  bool IsDirectory(const std::u16string& path) const;
  std::u16string GetAbsPathName(const std::u16string& path) const;
  static std::u16string GetFName(const std::u16string& path);
  static std::u16string GetPath(const std::u16string& path);
  static void PrintFileName(const std::u16string& path);
  // The files (not folders) that the path's name pattern matches, each with its folder.
  std::vector<std::u16string> GetFiles(const std::u16string& path) const;

  std::u16string m_CurDir;
};

// Copies a file in 1 MiB steps onto the target, opened for writing (an existing target is
// written over from its start, not truncated). `size` hears the source's size once both are
// open or not, `step` each step's bytes. False when either could not be opened.
bool CopyFileInSteps(const std::u16string& from, const std::u16string& to,
                     const std::function<void(off_t)>& size,
                     const std::function<void(INT32)>& step);

class CPNQnv5 : public CParserNode {
 public:
  typedef std::map<std::u16string, std::u16string> PathType;

  CPNQnv5();
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  const std::u16string& CurrentPath() { return dirPath[u"curpath"]; }

  PathType dirPath;

 private:
  void OnQNV5ReadCd(const std::u16string& word);
  void OnDir();
  void OnMount();
  void OnUnmount();
  void OnFormat();
  void OnDrvSize();
  void OnFileRead(const std::u16string& flag, const std::u16string& name);
  void OnCopy(const std::u16string& source, const std::u16string& target);
  void OnDelete(const std::u16string& path);
  void OnFileWrite(const std::u16string& name, UINT32 bytes);
  void OnLseek(const std::u16string& path);
  void OnVideoStart(const std::u16string& name);
  void OnVideoInfo(const std::u16string& name);
  void OnDisplayFirstFrame(const std::u16string& name);
  void OnThumbnail(bool decoded);
  void OnDump(UINT32 start, UINT32 size, const std::u16string& file);
  void OnFsDump(UINT32 bytes, UINT32 offset);
  void OnFsTest(UINT32 passes);
  // Raw flash and card writes under the drives' partitions: built into factory builds only.
  void OnRawSpeedTest();
  void OnLowSpeedTest(UINT32 bytes);
  void OnErase(const std::u16string& device, const std::u16string& part);
  // Cuts the current path back to its drive root; answers that root.
  std::u16string DriveRoot();
};
