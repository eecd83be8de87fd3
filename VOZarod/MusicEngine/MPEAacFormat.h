// The AAC format kit's frame parser and information handler: raw AAC files as ADTS streams (a
// header before every frame) or ADIF streams (one header at the start, then the raw blocks).

#pragma once

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameParser.h"

inline constexpr UINT32 calcAVGCount = 1000;
inline constexpr UINT32 AACADIF_FILE_HEADER_READ_SIZE = 255;
inline constexpr UINT32 AACADTS_FIRST_FRAME_READ_SIZE = 262144;
inline constexpr UINT32 AAC_ADIF_AU_SIZE = 4464;
inline constexpr UINT32 AAC_SAMPLE_PER_FRAME_SIZE = 1024;

typedef struct {
  UINT8 ID, layer, protection_absent, profile, fr_index, private_bit, channel_config, original, home;
  UINT8 copy_id_bit, copy_id_start, copy_id_present, original_copy, bitstream_type, num_program_config_elements;
  UINT8 raw_data_block, element_instance_tag, aac_format, adts_buffer_full, crc_check;
  UINT8 copy_id[9];
  UINT8 adif_id[4];
  UINT16 frame_length;
  UINT32 bitrate, buffer_fullness, AVGBitrate, AVGFrameSize;
} AAC_FRAME_HEADER;

class CMPEAacFrameParser : public CMPEFrameParser {
 public:
  CMPEAacFrameParser() { InitData(); }
  BOOL InitData() override;
  CMPEAacFrameParser* GetParser() { return this; }

  BOOL GetFrameSizeANDFrIndex(const UINT8* buffer, INT32 BufferSize);
  static BOOL Is2ByteFrameHeader(const UINT8* Buffer) { return Buffer[0] == 0xFF && Buffer[1] >= 0xF0; }
  INT32 GetAVGBitrate(const UINT8* buffer, UINT32 BufferSize);
  static INT32 FindKnownBitrate(UINT32 abitrate);
  BOOL AACFrameHeaderParse(const UINT8* buffer, UINT32 BufferSize, BFDES* FileDes);
  // `BufferSize` bytes of the header from "ADIF" on.
  BOOL AACFileHeaderParse(const UINT8* buffer, UINT32 BufferSize, BFDES* FileDes);
  BOOL AACFrameParse(const UINT8* buffer, INT32 BufferSize, BFDES* FileDes);
  static UINT32 GetTimeStamp(UINT32 framecount, UINT32 SampleRate);
  UINT32 GetFrameSize() const { return AACFrame.frame_length; }
  UINT32 GetFirstSampleRate() const { return FirstSampleRate; }
  UINT32 GetAVGFrameSize() const { return AVGFrameSize; }

 private:
  UINT32 FirstSampleRate = 0;
  UINT32 AVGFrameSize = 0;
  UINT32 AVGBitrate = 0;
  AAC_FRAME_HEADER AACFrame{};
};

class CMPEAacFormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;

 private:
  CMPEAacFrameParser FormatParser;
};
