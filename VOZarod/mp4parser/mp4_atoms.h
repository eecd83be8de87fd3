// The MP4/3GP movie box in memory: a cursor over the caller's copy of the 'moov' box, the
// records the box walk fills, and the readers of each box and descriptor kind the engine needs.
// Sample tables are not copied: the records point into the caller's buffer, which therefore
// stays valid and unchanged while the movie plays.

#pragma once

#include "base/types.h"

typedef int MP4Err;
enum : int {
  MP4EOF = 1,
  MP4NoErr = 0,
  MP4FileNotFoundErr = -1,
  MP4BadParamErr = -2,
  MP4NoMemoryErr = -3,
  MP4IOErr = -4,
  MP4NoLargeAtomSupportErr = -5,
  MP4BadDataErr = -6,
  MP4VersionNotSupportedErr = -7,
  MP4InvalidMediaErr = -8,
  MP4DataEntryTypeNotSupportedErr = -100,
  MP4NoQTAtomErr = -500,
  MP4NotImplementedErr = -1000,
};

// The record limits. Whatever a file holds beyond them is read past and not kept.
inline constexpr UINT32 kMp4Tracks = 4;
inline constexpr UINT32 kMp4Edits = 2;
inline constexpr UINT32 kMp4MediaData = 4;
inline constexpr UINT32 kMp4EsIdIncs = 5;
inline constexpr UINT32 kMp4DecoderInfo = 128;
inline constexpr UINT32 kMp4AvcSets = 256;

constexpr UINT32 Mp4Type(const char (&t)[5]) {
  return static_cast<UINT32>(static_cast<UINT8>(t[0])) << 24 | static_cast<UINT32>(static_cast<UINT8>(t[1])) << 16 |
         static_cast<UINT32>(static_cast<UINT8>(t[2])) << 8 | static_cast<UINT8>(t[3]);
}

typedef struct {
  UINT32 u32Size;  // 0; kept for the record's shape
  UINT32 u32Available;
  UINT8* Data;
  UINT8* ptr;
  UINT32 u32Wx;
  UINT32 u32Rx;
} tFileMappingObject;
extern tFileMappingObject g_theFile;

// ---- Boxes ----

typedef struct {
  UINT32 u32Type;
  UINT32 u32Size;
  UINT8 u8UUID[16];
  UINT64 u64Size;
} tAtom;

typedef struct {
  tAtom base;
  UINT8 u8Version;
  UINT32 u32Flags;
} tFullAtom;

// ---- Descriptors ----

typedef struct {
  UINT8 u8Tag;
  UINT32 u32Size;       // payload bytes
  UINT32 u32BytesRead;  // payload bytes consumed
} tBaseDescriptor;

typedef struct {
  tBaseDescriptor base;
  UINT8 u8Data[kMp4DecoderInfo];
} tDecoderSpecificInfo;

typedef struct {
  tBaseDescriptor base;
  UINT8 u8ObjectTypeIndication;
  UINT8 u6StreamType;
  UINT8 u1UpStream;
  UINT8 u1Reserved;
  UINT32 u24BufferSizeDB;
  UINT32 u32MaxBitrate;
  UINT32 u32AvgBitrate;
  tDecoderSpecificInfo DecSpecificInfo;
} tDecoderConfigDescriptor;

typedef struct {
  tBaseDescriptor base;
  UINT8 u8Predefined;
} tSLConfigDescriptor;

typedef struct {
  tBaseDescriptor base;
  UINT16 u16ESID;
  UINT8 u1StreamDependenceFlag;
  UINT8 u1URLFlag;
  UINT8 u1OCRstreamFlag;
  UINT8 u5StreamPriority;
  UINT16 u16DependsOnESID;
  UINT8 u8URLlength;
  UINT8 strURL[256];
  UINT16 u16OCR_ESID;
  tDecoderConfigDescriptor DecoderConfigDesc;
  UINT8 u8NumOfDecoderConfigDesc;
  tSLConfigDescriptor SLConfigDesc;
  UINT8 u8NumOfSLConfigDesc;
} tES_Descriptor;

typedef struct {
  tBaseDescriptor base;
  UINT32 u32TrackID;
} tES_ID_IncDescriptor;

typedef struct {
  tBaseDescriptor base;
  UINT16 u10ObjectDescriptorID;
  UINT8 u1URLFlag;
  UINT8 u1IncludeInlineProfileLevelFlag;
  UINT8 u4Reserved;
  UINT8 u8URLlength;
  UINT8 strURL[256];
  UINT8 u8ODProfileLevelIndication;
  UINT8 u8SceneProfileLevelIndication;
  UINT8 u8AudioProfileLevelIndication;
  UINT8 u8VisualProfileLevelIndication;
  UINT8 u8GraphicsProfileLevelIndication;
  tES_ID_IncDescriptor ESIDIncDesc[kMp4EsIdIncs];
  UINT8 u8NumOfESIDIncDesc;
} tInitialObjectDescriptor;

typedef struct {
  tFullAtom full;
  tES_Descriptor ESDesc;
} tESDAtom;

// ---- Movie and track headers ----

typedef struct {
  tFullAtom full;
  UINT32 creationTime, modificationTime, timeScale, duration;
  UINT32 qt_preferredRate;
  UINT16 qt_preferredVolume;
  UINT8 qt_reserved[10];
  UINT32 qt_matrixA, qt_matrixB, qt_matrixU, qt_matrixC, qt_matrixD, qt_matrixV, qt_matrixX, qt_matrixY,
      qt_matrixW;
  UINT32 qt_previewTime, qt_previewDuration, qt_posterTime, qt_selectionTime, qt_selectionDuration,
      qt_currentTime;
  UINT32 nextTrackID;
} tMovieHeaderAtom;

typedef struct {
  tFullAtom full;
  tInitialObjectDescriptor od;
} tObjectDescriptorAtom;

typedef struct {
  tFullAtom full;
  UINT32 creationTime, modificationTime, trackID, qt_reserved1, duration;
  UINT8 qt_reserved2[8];
  UINT16 qt_layer, qt_alternateGroup, qt_volume, qt_reserved3;
  UINT32 qt_matrixA, qt_matrixB, qt_matrixU, qt_matrixC, qt_matrixD, qt_matrixV, qt_matrixX, qt_matrixY,
      qt_matrixW;
  UINT32 qt_trackWidth, qt_trackHeight;  // 16.16
} tTrackHeaderAtom;

typedef struct {
  tAtom base;  // the reference kind ('dpnd', 'hint', ...)
  UINT32 u32TrackID;
} tTrackReferenceTypeAtom;

typedef struct {
  tAtom base;
  tTrackReferenceTypeAtom type;
} tTrackReferenceAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  UINT32 u32SegmentDuration[kMp4Edits];
  INT32 s32MediaTime[kMp4Edits];
  INT16 s16MediaRate[kMp4Edits];
  INT16 s16Reserved[kMp4Edits];
} tEditListAtom;

typedef struct {
  tAtom base;
  tEditListAtom elst;
} tEditAtom;

typedef struct {
  tFullAtom full;
  UINT32 creationTime, modificationTime, timeScale, duration;
  UINT16 language, qt_quality;
} tMediaHeaderAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32ComponentType, u32HandlerType, u32ComponentManufacturer, u32ComponentFlags,
      u32ComponentFlagsMask;
  UINT8 strName[5];
} tHandlerAtom;

typedef struct {
  tFullAtom full;
  UINT8 u8Reserved[8];
} tVideoMediaHeaderAtom;

typedef struct {
  tFullAtom full;
  UINT8 u8Reserved[4];
} tSoundMediaHeaderAtom;

typedef struct {
  tFullAtom full;
} tHintMediaHeaderAtom;

typedef struct {
  tFullAtom full;
  UINT8 strURL[256];
} tDataEntryUrlAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  tDataEntryUrlAtom url;
} tDataReferenceAtom;

typedef struct {
  tAtom base;
  tDataReferenceAtom dref;
} tDataInformationAtom;

// ---- Sample tables (pointers into the caller's buffer) ----

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  UINT8* u32SampleCountAndDelta;  // {count, delta} pairs
  UINT32 u32CurX, u32CurXCount, u32CurTS;
} tTimeToSampleAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  UINT8* u32SampleCountAndOffset;
} tCompositionTimeToSampleAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32SampleSize;  // every sample's size; 0 when the table holds them
  UINT32 u32SampleCount;
  UINT8* u32EntrySize;
  UINT32 u32CurX;
} tSampleSizeAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  UINT8* u32FirstChunk;  // {first chunk, samples per chunk, description} triples
  UINT32 u32CurIndex;
} tSampleToChunkAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  UINT8* u32ChunkOffset;
} tChunkOffsetAtom;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  UINT8* u32SampleNumber;  // sample numbers from 1
  UINT32 u32CurX, u32CurXCount;
} tSyncSampleAtom;

// ---- Sample descriptions ----

typedef struct {
  tAtom base;
  UINT8 reserved[6];
  UINT16 u16DataReferenceIndex;
} tSampleEntry;

typedef struct {
  tSampleEntry general;
  UINT8 u8Reserved1[16];
  UINT16 u16Width, u16Height;
  UINT32 u32Reserved3, u32Reserved4, u32Reserved5;
  UINT16 u16Reserved6;
  UINT8 u8NameLength;
  UINT8 strName[31];
  UINT16 u16Reserved7;
  INT16 s16Reserved8;
  tESDAtom ES;
} tVisualSampleEntry;

typedef struct {
  tSampleEntry general;
  UINT8 u8Reserved1[8];
  UINT16 u16Reserved2;  // channels
  UINT16 u16Reserved3;  // sample size
  UINT32 u32Reserved4;
  UINT16 u16TimeScale;
  UINT16 u16Reserved5;
  tESDAtom ES;
} tAudioSampleEntry;

typedef struct {
  tSampleEntry general;
  tESDAtom ES;
} tMPEGSampleEntry;

typedef struct {
  UINT32 u32Vendor;
  UINT8 u8DecoderVersion;
  UINT16 u16ModeSet;
  UINT8 u8ModeChangePeriod;
  UINT8 u8FramesPerSample;
} tAMRDecSpecStruc;

typedef struct {
  tAtom base;
  tAMRDecSpecStruc decSpecificInfo;
} tAMRSpecificAtom;

typedef struct {
  tSampleEntry general;
  UINT8 u8Reserved1[8];
  UINT16 u16Reserved2, u16Reserved3;
  UINT32 u32Reserved4;
  UINT16 u16TimeScale, u16Reserved5;
  tAMRSpecificAtom damr;
} tAMRSampleEntry;

typedef struct {
  UINT32 u32Vendor;
  UINT8 u8DecoderVersion;
  UINT8 u8H263Level;
  UINT8 u8H263Profile;
} tH263DecSpecStruc;

typedef struct {
  tAtom base;
  tH263DecSpecStruc decSpecificInfo;
} tH263SpecificAtom;

typedef struct {
  tSampleEntry general;
  UINT8 u8Reserved1[16];
  UINT16 u16Width, u16Height;
  UINT32 u32Reserved2, u32Reserved3, u32Reserved4;
  UINT16 u16Reserved5;
  UINT8 u8Reserved6[32];
  UINT16 u16Reserved7;
  INT16 s16Reserved8;
  tH263SpecificAtom d263;
} tH263SampleEntry;

typedef struct {
  UINT8 ConfigurationVersion, AVCProfileIndication, Profile_compatibility, AVCLevelIndication, reserved,
      LengthSizeMinusOne;
} tAVCConfigurationBox;

typedef struct {
  UINT32 h264BufferSizeDB, h264MaxBitrate, h264AvgBitrate;
} tAVCBitRateBox;

typedef struct {
  tSampleEntry general;
  UINT16 pre_defined, u16Reserved1;
  UINT32 Pre_defined1[3];
  UINT16 u16Width, u16Height;
  UINT32 Horizresolution, Vertiresolution, u32Reserved2;
  UINT16 Frame_count;
  UINT8 compressorname[32];
  UINT16 Depth, pre_defined2;
  tAVCConfigurationBox h264conf;
  tAVCBitRateBox h264bitrate;
  tESDAtom ES;
} tH264SampleEntry;

typedef struct {
  tFullAtom full;
  UINT32 u32EntryCount;
  union {
    tVisualSampleEntry mp4v;
    tAudioSampleEntry mp4a;
    tMPEGSampleEntry mp4s;
    tAMRSampleEntry sawb;
    tH263SampleEntry s263;
    tH264SampleEntry h264;
  } SampleEntry;  // the last entry read
} tSampleDescriptionAtom;

typedef struct {
  tAtom base;
  tTimeToSampleAtom stts;
  tCompositionTimeToSampleAtom ctts;
  tSampleDescriptionAtom stsd;
  tSampleSizeAtom stsz;
  tSampleToChunkAtom stsc;
  tChunkOffsetAtom stco;
  tSyncSampleAtom stss;
  UINT32 u32CurChunkIndex;
} tSampleTableAtom;

typedef struct {
  tAtom base;
  tVideoMediaHeaderAtom vmhd;
  tSoundMediaHeaderAtom smhd;
  tHintMediaHeaderAtom hmhd;
  tDataInformationAtom dinf;
  tSampleTableAtom stbl;
} tMediaInformationAtom;

typedef struct {
  tAtom base;
  tMediaHeaderAtom mdhd;
  tHandlerAtom hdlr;
  tMediaInformationAtom minf;
} tMediaAtom;

typedef struct {
  tAtom base;
  tTrackHeaderAtom tkhd;
  tTrackReferenceAtom tref;
  tEditAtom edts;
  tMediaAtom mdia;
  UINT32 u32CurEditOffset;  // an initial empty edit, in movie time units
  UINT32 u32ChunckOffset;
  UINT8 u8LastChunckFlag;
  UINT32 u32SampleCount;
  UINT8* pCurSamplePtr;
  UINT32 u32AvailableCount, u32ReadyTS, u32ReadySize;
  UINT8* pReadyPtr;
} tTrackAtom;

struct tMovieAtom {
  tAtom base;
  tMovieHeaderAtom mvhd;
  tObjectDescriptorAtom iods;
  tTrackAtom trak[kMp4Tracks];
  UINT8 u8NumOfTrack;
  bool seekable;  // a sync-sample table was read
};

typedef struct {
  tAtom base;
  UINT8* data;
} tMediaDataAtom;

typedef struct {
  tAtom base;
} tUserDataAtom;

typedef struct {
  tAtom base;
  UINT32 u32Brand, u32MinorVersion, u32CompatibleBrands1, u32CompatibleBrands2, u32CompatibleBrands3;
} tFileTypeAtom;

typedef struct {
  UINT32 SeqPic_TotalLength;
  UINT8 SeqPicData[kMp4AvcSets];  // the avcC payload from the SPS count on
} H264_TotalPar_SETS;
extern H264_TotalPar_SETS H264_TOTAL_PARAMETER_SET;

extern tMediaDataAtom g_Mdat[kMp4MediaData];
extern tUserDataAtom g_Udta;
extern UINT32 HandlerSize, HandlerType;
extern UINT32 First_ehnancelayer_dts;

// ---- The cursor ----

int Init_Mp4parser(UINT8* ptrBuffer, UINT32 atom_size);
MP4Err readData(UINT32 bytes, void* outData);
MP4Err readDataDummy(UINT32 bytes);
MP4Err rollbackData(UINT32 bytes);
MP4Err read8(UINT8* outVal);
MP4Err read16(UINT16* outVal);
MP4Err read32(UINT32* outVal);
// A big-endian word anywhere in the buffer; the caller keeps `ptr` inside its table.
void read32AndConvertToLittleEndian(UINT32* outVal, const UINT8* ptr);
void MP4TypeToString(UINT32 inType, char* ioStr);
UINT32 FOUR_BYTE_ALIGN(UINT8* heap, UINT32 CurUsedSpace);

// ---- Readers: each reads the body of a box whose header is already in its record ----

MP4Err MP4ParseAtom(tAtom* atom);
MP4Err MP4ParseFullAtom(tFullAtom* atom);
MP4Err MP4ParseUnknown(tAtom* atom);
MP4Err MP4ParseMVHD();
MP4Err MP4ParseTKHD(tTrackHeaderAtom* atom);
MP4Err MP4ParseTREF(tTrackReferenceAtom* atom);
MP4Err MP4ParseELST(tEditListAtom* atom);
MP4Err MP4ParseMDHD(tMediaHeaderAtom* atom);
MP4Err MP4ParseHDLR(tHandlerAtom* atom);
MP4Err MP4ParseDREF(tDataReferenceAtom* atom);
MP4Err MP4ParseSTTS(tTimeToSampleAtom* atom);
MP4Err MP4ParseCTTS(tCompositionTimeToSampleAtom* atom);
MP4Err MP4ParseSTSD(tSampleDescriptionAtom* atom);
MP4Err MP4ParseSTSZ(tSampleSizeAtom* atom);
MP4Err MP4ParseSTSC(tSampleToChunkAtom* atom);
MP4Err MP4ParseSTCO(tChunkOffsetAtom* atom);
MP4Err MP4ParseSTSS(tSyncSampleAtom* atom);
MP4Err MP4ParseVMHD(tVideoMediaHeaderAtom* atom);
MP4Err MP4ParseSMHD(tSoundMediaHeaderAtom* atom);
MP4Err MP4ParseUDTA(tUserDataAtom* atom);
MP4Err MP4ParseMDAT(tMediaDataAtom* atom);
MP4Err MP4ParseFTYP(tFileTypeAtom* atom);
MP4Err MP4ParseInitialObjectDescriptor(tInitialObjectDescriptor* od);
MP4Err MP4ParseES_Descriptor(tES_Descriptor* es);
MP4Err MP4ParseBaseDescriptor(tBaseDescriptor* desc, UINT32* pu32ReadLen);

// Walks the buffer from the cursor and fills the movie record at g_Moov: 0 when the walk
// ended, else the failing reader's error.
int parseMovie();
