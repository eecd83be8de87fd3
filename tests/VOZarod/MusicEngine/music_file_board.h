// The music engine's file side on the board of the file-system tests: files are bytes in memory
// read through the engine's file tool under a name whose extension the engine goes by.

#pragma once

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "api_fixture.h"

namespace musictest {

class MusicFileTest : public qnv5test::ApiTest {
 protected:
  explicit MusicFileTest(const char16_t* path) : path_(path) {}

  // The engine's description of bytes in memory; the engine's record of the file beside it.
  MHINFO Describe(const std::string& bytes, BFDES* des = nullptr) {
    CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
    MHINFO info = MEI_GetFileInfo(path_, 0, 1, GENERAL);
    CMPEBFileTool::SetMemoryFile(nullptr, 0);
    if (des != nullptr) *des = CMPEFileInfoMgr::GettingFile;
    return info;
  }

  // In a task: the engine up, then each case's bytes described and checked in turn.
  template <typename Case, size_t N, typename Check>
  void DescribeEach(const Case (&cases)[N], Check check) {
    InitMusicEngine();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      BFDES des;
      MHINFO info = Describe(c.bytes, &des);
      check(c, info, des);
    }
  }

 private:
  const char16_t* path_;
};

}  // namespace musictest
