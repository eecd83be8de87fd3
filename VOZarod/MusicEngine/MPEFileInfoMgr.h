// The file side of the music engine: one way for every component to open, seek and read a
// music file on this processor's drives or on the modem side, the recognition of what kind of
// music file it is, and its description through a per-format handler.

#pragma once

#include <map>
#include <string>

#include "VOZarod/MusicEngine/MPEFrameParser.h"
#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "VOZarod/DspAlgs/dsp_code.h"

// One open file at a time, on either side.
class CMPEBFileTool {
 public:
  CMPEBFileTool() = default;
  virtual ~CMPEBFileTool() = default;

  BOOL FOpen(const BFDES* info);
  BOOL FOpen(const t_char* name, INT32 filesize, BOOL is_ap, FILE_TYPE type);
  // Seeks to `offset` from `origin` (0 start) and reads; the bytes read, or a negative result
  // after which the file is closed.
  INT32 FSRead(INT32 offset, UINT8 origin, UINT8* dest, INT32 size);
  INT32 DFSRead(INT32 offset, UINT8 origin, UINT8* dest, INT32 size, FILE_TYPE type);
  BOOL FClose();
  UINT32 FSize(const t_char* name);
  INT32 GetFileID() const { return fid; }

  // For the engine's tests: every file the engine opens reads these bytes instead (null ends
  // it). The bytes stay the caller's.
  static void SetMemoryFile(const UINT8* bytes, UINT32 size);

 protected:
  t_char filename[FileFullpassSize] = {};
  INT32 fid = -1;
  FileManager APfileMgr;
  BOOL IsAPflag = TRUE;
  UINT32 memPos = 0;

 private:
  void CloseAfterError();
};

// The per-format information handler the format kits implement.
class CMPEFormatPot : public CMPEBFileTool {
 public:
  virtual void GetFormatInfo(BFDES* FileDes) = 0;
};

class CMPEFileInfoMgr : public CMPEBFileTool {
 public:
  void Init();
  static void AddFormatPot(const char* potname);
  MHINFO GetFileInfo(const t_char* filename, INT32 filesize, BOOL is_ap, FILE_TYPE type);
  MFFORMAT GetFileFormat();
  UINT32 GetFileSize();
  BOOL IsGettedFile(const t_char* filename, UINT32 filesize);
  void GetPlayFileDescription(const t_char* filename, UINT32 filesize, BFDES* out);
  static DSP_CODEC_TYPE GetCodecType() { return CodecType; }
  UINT32 GetAPICData(const t_char* filename, INT32 filesize, BOOL is_ap, FILE_TYPE type, UINT32 apic_offset);
  void ReleaseGettingFileTagBuffer(ID3_TAG* tag);

  static INT32 IsCorrectAACFrame(const UINT8* data, UINT32 size);
  static BOOL IsCorrectMP3Frame(const UINT8* data, INT32 size);
  static UINT32 FindKnownFrameInDummy(const UINT8* data, UINT32 size);

  static BFDES GettingFile;
  static BFDES PlayingFile;

 private:
  // The leading ID3v2 header in `head` (10 bytes) and its tag's texts.
  BOOL ReadLeadingTag(const UINT8* head, const char* where);

  INT32 ValidFileSize = 0;
  INT32 VaildFileEndOffset = 0;
  INT32 InfoErrLimitOffset = 0;
  INT32 DummySeekPtr = 0;
  INT32 SearchOffset = 0;

  static DSP_CODEC_TYPE CodecType;
  static std::map<std::string, CMPEFormatPot*> FormatPot;
  static CMPEFrameParser TagParser;
  static constexpr UINT8 InfoErrLimitRate = 20;
  static constexpr INT32 InfoErrLimitMaxOffset = 0x100000;
};

// The readers of M4A and WMA files: their header information comes from the movie engine.
class CMPEM4AFormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;
};
class CMPEWMAFormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;
};
