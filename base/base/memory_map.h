// The phone's memory map as the firmware sees it: the SDRAM and the paged window over the
// flash, each named once. (The chip's registers are in base/base/dm340_regs.h.)

#pragma once

#include "base/types.h"

// SDRAM: 64 MB from 0x00900000.
inline constexpr UINT32 kSdramBase = 0x00900000;
inline constexpr UINT32 kSdramSize = 0x04000000;
inline constexpr UINT32 kSdramEnd = kSdramBase + kSdramSize;  // one past the last byte

// The system's paged window: 44 MB of the flash from byte 0x00F00000 (the resource image
// first) at 0x50000000, whose pages come into the 1536 frames of the 6 MB at 0x03D00000.
inline constexpr UINT32 kPagedWindow = 0x50000000;
inline constexpr UINT32 kPagedWindowSize = 0x02C00000;
inline constexpr UINT32 kPagedWindowLast = kPagedWindow + kPagedWindowSize - 1;
inline constexpr UINT32 kPagedWindowFlash = 0x00F00000;  // the flash byte at its first page
inline constexpr UINT32 kPagedFrames = 0x03D00000;
inline constexpr UINT32 kPagedFramesSize = 0x00600000;

// The camera's areas inside the media area (the camera never runs beside a player).
inline constexpr UINT32 COMPENSATION_ADDR = 0x02200000;
inline constexpr UINT32 CAPTURE_IMG_YUV_ADDR = COMPENSATION_ADDR + 0x200000;
inline constexpr UINT32 ENCODE_ADDR = 0x027C0000;
inline constexpr UINT32 CAPTURE_ADDR = ENCODE_ADDR + 0x180000;  // two preview frames
inline constexpr UINT32 CAPTURE_RESIZE_ADDR = CAPTURE_ADDR + 1600 * 1210 * 2;  // the shot, 320 x 240
// A still shot's thumbnail picture (160 x 120, in the sensor frame's place once it is scaled),
// its JPEG, and the 320 x 240 RGB565 screen copy of the shot.
inline constexpr UINT32 IMG_THUMB_YUV_ADDR = CAPTURE_ADDR;
inline constexpr UINT32 IMG_THUMB_JPEG_ADDR = CAPTURE_ADDR + 0x96000;
inline constexpr UINT32 IMG_THUMB_JPEG_SIZE = 38400;
inline constexpr UINT32 CAPTURE_RGB_ADDR_0 = CAPTURE_ADDR + 0x12C000;
inline constexpr UINT32 PREVIEW_VID_SIZE = 320 * 250 * 2;
inline constexpr UINT32 Preview_Vid_0 = CAPTURE_ADDR + 0x430000;  // six, PREVIEW_VID_SIZE apart
inline constexpr UINT32 QCAM_CAPTURE_ADDR = 0x02E0E200;           // the video call's two frames
inline constexpr UINT32 PREVIEW_QCAM_VID_SIZE = 640 * 490 * 2;
inline constexpr UINT32 Preview_QCAM_Vid_0 = QCAM_CAPTURE_ADDR + 800 * 610 * 2 * 2;  // six
// The post view's turned copies of a shot: a 320 x 240 RGB565 area for each turn (90, 180, 270
// and the upright picture re-encoded, 360), below the shot's own picture.
inline constexpr UINT32 CAMERA_ROTATE_RGB_SIZE = 320 * 240 * 2;
constexpr UINT32 CAMERA_ROTATE_RGB_ADDR(UINT32 aTurn) { return COMPENSATION_ADDR + aTurn * CAMERA_ROTATE_RGB_SIZE; }
// The set-as preview's JPEG (224 x 176, a few tens of KB) after them.
inline constexpr UINT32 CAMERA_SETAS_JPEG_ADDR = CAMERA_ROTATE_RGB_ADDR(4);
inline constexpr UINT32 CAMERA_SETAS_JPEG_SIZE = CAPTURE_IMG_YUV_ADDR - CAMERA_SETAS_JPEG_ADDR;
static_assert(CAMERA_SETAS_JPEG_SIZE >= 0x100000);
inline constexpr UINT32 PREVIEWENGINE_RESIZE_TMP1_ADDR = COMPENSATION_ADDR;
inline constexpr UINT32 PREVIEWENGINE_RESIZE_TMP2_ADDR = COMPENSATION_ADDR + 0x30000;
// The resizer's intermediate picture when it enlarges in several passes (up to 1600 x 1210).
inline constexpr UINT32 PREVIEWENGINE_RESIZE_PASS_ADDR = 0x033A0000;

// The composed shots' pictures: a slot of 320 x 250 x 2 bytes holds one 320 x 240 picture.
// A series keeps its JPEGs where the single shot's goes, its pictures after the sensor's two
// frames, its RGB565 copies and thumbnails where the shot's scaled picture goes (a series never
// runs beside a single shot). A mosaic keeps the frame picture and the picture after each shot
// in RGB565 and in YUV, and the frame overlay's two work tables where the series' copies go.
inline constexpr UINT32 SHOT_SLOT_SIZE = 320 * 250 * 2;
inline constexpr UINT32 MULTI_JPEG_SLOT_SIZE = 0x18000;
inline constexpr UINT32 MULTI_THUMB_SLOT_SIZE = 0x6000;
inline constexpr UINT32 MULTI_JPEGDATA_ADDR = ENCODE_ADDR;                              // 15 JPEGs
inline constexpr UINT32 MULTI_YUVDATA_ADDR = CAPTURE_ADDR + 800 * 610 * 2 * 2;         // 15 slots
inline constexpr UINT32 MULTI_RGBDATA_ADDR = CAPTURE_IMG_YUV_ADDR;                     // 16 slots
inline constexpr UINT32 MULTI_THUMBDATA_ADDR = MULTI_RGBDATA_ADDR + 16 * SHOT_SLOT_SIZE;  // 16
inline constexpr UINT32 MULTI_BIGTHUMBDATA_ADDR = MULTI_THUMBDATA_ADDR + 16 * MULTI_THUMB_SLOT_SIZE;
inline constexpr UINT32 MULTI_TMP_ADDR = MULTI_BIGTHUMBDATA_ADDR + 16 * MULTI_THUMB_SLOT_SIZE;
inline constexpr UINT32 MULTI_JPEGSIZE_ADDR = MULTI_TMP_ADDR + 0x20000;  // 15 sizes of 4 bytes
inline constexpr UINT32 FRAME_TABLE1_ADDR = CAPTURE_IMG_YUV_ADDR;
inline constexpr UINT32 FRAME_TABLE2_ADDR = FRAME_TABLE1_ADDR + 0x27100;
inline constexpr UINT32 FRAME_BMP_ADDR = FRAME_TABLE2_ADDR + 0x27100;  // 11 RGB565 slots
inline constexpr UINT32 FRAME_YUV_ADDR = FRAME_BMP_ADDR + 11 * SHOT_SLOT_SIZE;  // 10 YUV slots
inline constexpr UINT32 FRAME_OVERLAY_RGB_ADDR = FRAME_YUV_ADDR + 10 * SHOT_SLOT_SIZE;
static_assert(MULTI_YUVDATA_ADDR == 0x02B1C900 && MULTI_THUMBDATA_ADDR == 0x02671000 &&
              MULTI_BIGTHUMBDATA_ADDR == 0x026D1000 && MULTI_TMP_ADDR == 0x02731000);
static_assert(FRAME_BMP_ADDR == 0x0244E200 && FRAME_YUV_ADDR == 0x025FBD00 && FRAME_OVERLAY_RGB_ADDR == 0x02782700);
static_assert(MULTI_JPEGSIZE_ADDR + 15 * 4 <= ENCODE_ADDR && FRAME_OVERLAY_RGB_ADDR + SHOT_SLOT_SIZE <= ENCODE_ADDR);
static_assert(MULTI_JPEGDATA_ADDR + 15 * MULTI_JPEG_SLOT_SIZE <= CAPTURE_ADDR);
static_assert(MULTI_YUVDATA_ADDR + 15 * SHOT_SLOT_SIZE <= Preview_Vid_0);

// The camcorder's areas overlap the composed shots' ones: a recording and a composed shot never
// run at once (the camera is in one mode at a time).
// The camcorder's recording areas, also inside the media area: the encoded-video ring, the
// encoded-audio ring (28 chunks of twelve 192-byte AMR blocks), the encoder's output frame, the
// metadata buffer (an 8-byte head and the clip's movie box), the download ring of records for
// the save task, and the recording record. The metadata buffer holds the largest movie box the
// record's tables allow (kClipIndexMax).
inline constexpr UINT32 kClipVideoRing = 0x02200000;
inline constexpr UINT32 kClipVideoRingSize = 0x180000;
inline constexpr UINT32 kClipAudioRing = kClipVideoRing + kClipVideoRingSize;
inline constexpr UINT32 kClipAudioRingSize = 28 * 2304;
inline constexpr UINT32 kClipEncodeOut = 0x023C0000;
inline constexpr UINT32 kClipMetaBuffer = 0x025C0000;
inline constexpr UINT32 kClipMetaBufferSize = 0x180000;
inline constexpr UINT32 kClipDownloadRing = kClipMetaBuffer + kClipMetaBufferSize;
inline constexpr UINT32 kClipDownloadRingSize = 0x180000;
inline constexpr UINT32 kClipRecord = kClipDownloadRing + kClipDownloadRingSize;
inline constexpr UINT32 kClipRecordSize = 1200296;
// Every video sample its own duration run (8 bytes) and size (4); every audio sample its size,
// and an audio duration run only where the drift correction of every 250th block starts or
// ends one; a chunk offset per chunk; the fixed boxes of both tracks well within 4 KB.
inline constexpr UINT32 kClipIndexMax =
    90010 * 12 + 72010 * 4 + (72010 / 250 * 2 + 2) * 8 + 2 * 6010 * 4 + 4096;
static_assert(kClipAudioRing + kClipAudioRingSize <= kClipEncodeOut);
static_assert(8 + kClipIndexMax <= kClipMetaBufferSize);

// The image service's areas, also inside the media area: the album, the camera's review and
// the file services decode only while no clip or camera owns it. The whole file, the full
// decoded picture (up to 1600 x 1200), the resized picture as YUV and as RGB565 (at most
// 320 x 250), the decoder's scratch; the rotation's scratch and its JPEG.
inline constexpr UINT32 IMG_DEC_MAX_SIZE = 0x200000;
inline constexpr UINT32 IMG_DEC_RESIZED_SIZE = 320 * 250 * 2;
inline constexpr UINT32 IMG_DEC_SRC_ADDR = ENCODE_ADDR;
inline constexpr UINT32 IMG_DEC_DST_ADDR = COMPENSATION_ADDR + 0x200000;
inline constexpr UINT32 IMG_DEC_RESIZED_YUV_ADDR = IMG_DEC_SRC_ADDR + IMG_DEC_MAX_SIZE;
inline constexpr UINT32 IMG_DEC_RESIZED_RGB_ADDR = IMG_DEC_RESIZED_YUV_ADDR + IMG_DEC_RESIZED_SIZE;
inline constexpr UINT32 IMG_DEC_TMP_ADDR = IMG_DEC_RESIZED_RGB_ADDR + IMG_DEC_RESIZED_SIZE;
inline constexpr UINT32 IMG_ROTATE_TMP_ADDR = CAPTURE_ADDR + 0x430000;
inline constexpr UINT32 IMG_ROTATE_RGB_ADDR = COMPENSATION_ADDR;
inline constexpr UINT32 IMG_ROTATE_JPEG_ADDR = IMG_ROTATE_TMP_ADDR + 0x500000;
// The resizer's padded copies for the image service. They lie in the rotation's areas, which
// no decode uses, so that a decode writes nowhere outside the image service's own areas; the
// first 256 KB of the rotation's scratch stay free for a small resized picture (the encoder's
// widened copy). The source copy holds 1616 x 1200 pixels, the result copy what is left.
inline constexpr UINT32 IMG_RESIZE_SRC_TMP_ADDR = IMG_ROTATE_TMP_ADDR + 0x40000;
inline constexpr UINT32 IMG_RESIZE_SRC_TMP_SIZE = 0x3C0000;
inline constexpr UINT32 IMG_RESIZE_DST_TMP_ADDR = IMG_RESIZE_SRC_TMP_ADDR + IMG_RESIZE_SRC_TMP_SIZE;
inline constexpr UINT32 IMG_RESIZE_DST_TMP_SIZE = IMG_ROTATE_JPEG_ADDR + IMG_DEC_MAX_SIZE - IMG_RESIZE_DST_TMP_ADDR;
// The rotation's own padded copies for the resizer, since its work pictures fill the areas
// above: in the decoder's areas, which no rotation needs (its source is the decoded picture).
// The source copy holds a 1216 x 1600 picture, the result copy an 800 x 800 one.
inline constexpr UINT32 IMG_ROTATE_RESIZE_SRC_TMP_ADDR = IMG_DEC_SRC_ADDR;
inline constexpr UINT32 IMG_ROTATE_RESIZE_DST_TMP_ADDR = IMG_ROTATE_RESIZE_SRC_TMP_ADDR + 1216 * 1600 * 2;
static_assert(IMG_ROTATE_RESIZE_DST_TMP_ADDR + 800 * 800 * 2 <= IMG_ROTATE_TMP_ADDR);
static_assert(IMG_DEC_DST_ADDR + 1600 * 1200 * 2 <= IMG_DEC_SRC_ADDR);
static_assert(IMG_RESIZE_DST_TMP_SIZE >= 0x300000);

// The working memory from 0x2200000 has several holders, never at one time. An MTP session takes
// it whole (its pool "MTP_Mem_Pool", then the kit's "MTPMEM" with the session's task and
// stacks); the documents viewer turns each page frame in a scratch at its start and keeps the
// kit's arena from 0x2400000; the camera, the camcorder and the image service use the areas
// named above; the music player's unit store is the first media buffer, and the movie engine's
// buffers fill the media buffer area from there (base/media_buffers.cpp).
inline constexpr UINT32 kMtpSessionMemory = 0x02200000;
inline constexpr UINT32 kMtpSessionMemorySize = 0x00080000 + 0x01500000;
inline constexpr UINT32 kDocumentsScratch = 0x02200000;
inline constexpr UINT32 kDocumentsScratchSize = 320 * 240 * 2;
inline constexpr UINT32 kDocumentsArena = 0x02400000;
inline constexpr UINT32 kDocumentsArenaSize = 8 * 1024 * 1024;
inline constexpr UINT32 kMediaBufferArea = 0x02200000;
inline constexpr UINT32 kMediaBufferAreaEnd = 0x038D0000;
inline constexpr UINT32 kMusicUnitStore = kMediaBufferArea;  // the movie engine's ARxBuff
inline constexpr UINT32 kMusicUnitStoreSize = 0x100000;

// Who holds an area (a bit each), and the table of the areas.
inline constexpr UINT32 kHeldByMtpSession = 1u << 0;
inline constexpr UINT32 kHeldByDocuments = 1u << 1;
inline constexpr UINT32 kHeldByCamera = 1u << 2;
inline constexpr UINT32 kHeldByCamcorder = 1u << 3;
inline constexpr UINT32 kHeldByImageService = 1u << 4;
inline constexpr UINT32 kHeldByMusicPlayer = 1u << 5;
inline constexpr UINT32 kHeldByMoviePlayer = 1u << 6;
inline constexpr UINT32 kSdramHolderCount = 7;
struct SdramArea {
  const char* name;
  UINT32 base, size;
  UINT32 holder;
};
inline constexpr SdramArea kSdramAreas[] = {
    {"MTP session", kMtpSessionMemory, kMtpSessionMemorySize, kHeldByMtpSession},
    {"documents scratch", kDocumentsScratch, kDocumentsScratchSize, kHeldByDocuments},
    {"documents arena", kDocumentsArena, kDocumentsArenaSize, kHeldByDocuments},
    {"camera", COMPENSATION_ADDR, Preview_Vid_0 + 6 * PREVIEW_VID_SIZE - COMPENSATION_ADDR, kHeldByCamera},
    {"camcorder", kClipVideoRing, kClipRecord + kClipRecordSize - kClipVideoRing, kHeldByCamcorder},
    {"image service", IMG_DEC_DST_ADDR, IMG_ROTATE_JPEG_ADDR + IMG_DEC_MAX_SIZE - IMG_DEC_DST_ADDR,
     kHeldByImageService},
    {"music unit store", kMusicUnitStore, kMusicUnitStoreSize, kHeldByMusicPlayer},
    {"movie buffers", kMediaBufferArea, kMediaBufferAreaEnd - kMediaBufferArea, kHeldByMoviePlayer},
};

// The holders that are applications' (the documents viewer, the camera and camcorder, the
// image service of the album and the camera, the players): the application manager runs one
// application at a time and ends every one before a USB session starts, and it starts none
// while a holder outside this set holds its memory (AppMayStart). The MTP session is the one
// holder outside it: the modem side may ask for an application while a session runs.
inline constexpr UINT32 kApplicationHolders = kHeldByDocuments | kHeldByCamera | kHeldByCamcorder |
                                              kHeldByImageService | kHeldByMusicPlayer |
                                              kHeldByMoviePlayer;

// Whether two holders' areas share a byte.
constexpr bool SdramHoldersShare(UINT32 a, UINT32 b) {
  for (const SdramArea& x : kSdramAreas) {
    if ((x.holder & a) == 0) continue;
    for (const SdramArea& y : kSdramAreas) {
      if ((y.holder & b) != 0 && x.base < y.base + y.size && y.base < x.base + x.size) return true;
    }
  }
  return false;
}
