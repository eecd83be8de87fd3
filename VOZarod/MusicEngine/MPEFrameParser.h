// The music engine's tag reader: ID3v1 and APE tags at the end of a file, the ID3v2 tag at its
// start (walked frame by frame through the file-information manager's reader), the attached
// picture's frame, and the byte-order helpers the format kits' frame parsers share.

#pragma once

#include "VOZarod/MusicEngine/MusicEngineTypes.h"

class CMPEBFileTool;

typedef struct {
  char id3[3];
  UINT8 version[2];
  BOOL UnSync, ExtendHeader, ExpIndicator, Footer;
  UINT32 size;
} ID3_HEADER;

typedef struct {
  char ID[5];
  UINT16 Flag;
  UINT32 Size;
  UINT8 TextEncDesc;
  UINT8 TextBOM;
  UINT8 Info[255];
} ID3_FRAME;

enum ID3FID : UINT8 {
  ID3FID_TALB = 0, ID3FID_TCON, ID3FID_TDRC, ID3FID_TYER, ID3FID_TIT2, ID3FID_TPE1, ID3FID_TRCK,
  ID3FID_COMM, ID3FID_APIC, ID3FID_PRIV, ID3FID_SIZE
};

class CMPEFrameParser {
 public:
  CMPEFrameParser() = default;
  virtual ~CMPEFrameParser() = default;
  CMPEFrameParser(const CMPEFrameParser&) = delete;
  CMPEFrameParser& operator=(const CMPEFrameParser&) = delete;

  // Clears the header and the tag record without freeing: their buffers belong to whoever
  // took them with GetTagInfo.
  virtual BOOL InitData();

  // The last 160 bytes of a file; `file_size` bounds the tags found there.
  BOOL TagParse(const UINT8* buffer, UINT32 file_size);
  UINT32 ID3HeaderParse(const UINT8* buffer);
  BOOL ID3BodyParse(CMPEBFileTool* reader);
  BOOL ID3FrameParse(const UINT8* buffer, ID3_FRAME* frame);
  BOOL SetID3FrameInfo(const ID3_FRAME* frame);
  static ID3FID FindUsingFrame(const char* id);
  void ID3V1TagParse(const UINT8* buffer);
  static UINT32 APETagParse(const UINT8* buffer);
  // `length` bytes from the picture frame's header on; the picture data's offset from it, 0
  // when the frame is unusable.
  UINT32 ID3APICFrameParse(const UINT8* buffer, UINT32 length, ID3_FRAME* frame);

  ID3_TAG GetTagInfo() const { return TagData; }
  UINT32 GetTagSize() const { return TagSize; }
  const ID3_HEADER& GetHeader() const { return ID3HeaderData; }

  static void ReleaseID3TagBuffer(TAG_ELEMENT* element);
  void ReleaseEntireID3TagBuffer(ID3_TAG* tag);
  void InitTagData();

  void SetDefaultFrameDTSus(UINT32 us);
  UINT32 GetDefaultFrameDTSus() const { return DefaultFrameDTSus; }

  static UINT32 Get8bitSizeforMSB(const UINT8* bytes, UINT32 count);
  static UINT32 Get7bitSizeforMSB(const UINT8* bytes, UINT32 count);
  static UINT32 Get8bitSizeforLSB(const UINT8* bytes, UINT32 count);
  static UINT64 Get8bitSizeforLSBBIG(const UINT8* bytes, UINT32 count);
  static BOOL ChangeEndian(UINT8* buffer, UINT32 count);

 protected:
  ID3_HEADER ID3HeaderData{};
  ID3_TAG TagData{};
  UINT32 TagSize = 0;
  UINT32 CurrentDTS = 0;
  UINT32 SumDTSus = 0;
  UINT32 DefaultFrameDTSus = 0;

 private:
  static void SetElement(TAG_ELEMENT* element, const UINT8* bytes, UINT32 size, UINT8 enc, UINT8 bom);
};
