// The recording tasks that carry a clip's media: the frame hand-over from the camera's frame
// service, the video encoder task "T_VIDENC" (one frame at a time on the DSP, appended to the
// encoded-video ring), the audio encoder task "T_AUDENC" (AMR blocks into the encoded-audio
// ring, each a sample of the record) and the clip task "T_VCLIPTASK", which fills the record's
// tables, groups the media into chunks, hands each chunk to the save task as a record of the
// download ring, watches the limits, and at the stop builds the clip's index.
//
// Download ring records: a 4-byte sequence number, a 4-byte length (both little-endian), the
// payload. A header that would not fit before the ring's end goes to its start; a payload that
// would not fit after its header goes to the start too. The clip task never overtakes the save
// task: it waits for room.

#include <cstring>

#include "BRISVEL/camera/CamVClip.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/ig_encode.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/memory_map.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr UINT32 kRingSlots = 30;
constexpr UINT32 kVolBytes = 18;
constexpr UINT32 kHeadBytes = 44;  // file-type box, media-data size and "mdat"
constexpr UINT32 kBlock = 192;
constexpr UINT32 kAudioChunk = 12 * kBlock;
constexpr UINT32 kAudioChunks = 28;
constexpr UINT32 kMaxVideoFrames = 89100, kMaxAudioSamples = 71280;
constexpr UINT32 kLeastFree = 2000000;
constexpr UINT32 kH263Limit = 0x46000, kH263LeastFree = 296960;

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

// Shared between the frame hand-over, the video encoder task and the clip task.
UINT32 FrameEncodeSize[kRingSlots];
UINT32 FrameEncodeTime[kRingSlots];
UINT32 FrameBufferIndex = 0;
UNSIGNED VClip_time1 = 0;
UINT32 gCamFrameNum = 0;
UNSIGNED camtime = 0;

// The encoded-video ring: the encoder task appends at `vring_cur`, the clip task takes chunks
// from `EncodeBufCurrentPtr`.
UINT32 vring_cur = kClipVideoRing;
UINT32 EncodeBufCurrentPtr = kClipVideoRing;
UINT32 audio_read = 0;  // offset in the encoded-audio ring

bool ClipOnCard() { return Mov.FName[1] == u'b'; }

void SuspendSelf() {
  for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
}

// Stops the recording at a limit: later frames and blocks are not taken.
void StopAtLimit() {
  if (ev_videoclip_stop_on) return;
  ev_videoclip_stop_on = 1;
  Cam_Stop();
}

// ---- The download ring ----

UINT32 DlWaiting() {
  return gVClip_DLwriteptr >= gVClip_DLreadptr
             ? gVClip_DLwriteptr - gVClip_DLreadptr
             : gVClip_DLwriteptr + kClipDownloadRingSize - gVClip_DLreadptr;
}

// Places one record of `length` payload bytes: waits until the save task has made room, writes
// the header and returns where the payload goes. The write position moves past the whole
// record only in DlPublish, once the payload is there.
UINT32 DlPlace(UINT32 length, UINT32& end) {
  UINT32 at = gVClip_DLwriteptr, used = 0;
  if (kClipDownloadRingSize - at < 8) used += kClipDownloadRingSize - at, at = 0;
  const UINT32 header = at;
  at += 8;
  if (kClipDownloadRingSize - at < length) used += kClipDownloadRingSize - at, at = 0;
  used += 8 + length;
  while (DlWaiting() + used >= kClipDownloadRingSize) NU_Sleep(1);
  UINT8* h = At(kClipDownloadRing + header);
  CamFunc::Copy4Byte(h, seqNum);
  CamFunc::Copy4Byte(h + 4, length);
  end = at + length;
  return at;
}

void DlPublish(UINT32 end) {
  gVClip_DLwriteptr = end == kClipDownloadRingSize ? 0 : end;
  Vclip_SetTaskEvents(T_VCLIPSAVE, 2);
}

// ---- Clip-task state ----

UINT32 file_offset = kHeadBytes;
UINT32 chunk_sum = 0;
UINT32 index_estimate = 0;
UINT32 free_space = 0;
UINT32 ring_index = 0;
UINT32 last_second = 0;
bool icon_armed = false;
bool first_record = true;

// The payload's leading 44 bytes of the clip's first record.
UINT32 WriteHead(UINT8* p) {
  std::memset(p, 0, kHeadBytes - 4);
  std::memcpy(p + kHeadBytes - 4, "mdat", 4);
  return kHeadBytes;
}

void write_Vclip_chunk(UINT32 length) {
  _mp4& rec = Vclip_record();
  const bool first_video = rec.V_ChunkIndex == 1;
  const bool head = first_record;
  UINT32 end = 0;
  UINT32 at = DlPlace(length + (head ? kHeadBytes : 0), end);
  UINT8* dst = At(kClipDownloadRing + at);
  if (head) dst += WriteHead(dst);
  if (first_video && save_format == 2) {
    std::memcpy(rec.VOL, At(kClipVideoRing), kVolBytes);
    EncodeBufCurrentPtr = kClipVideoRing + kVolBytes;
  }
  const UINT32 ring_end = kClipVideoRing + kClipVideoRingSize;
  const UINT32 before = EncodeBufCurrentPtr;
  UINT32 first = ring_end - EncodeBufCurrentPtr;
  if (first > length) first = length;
  std::memcpy(dst, At(EncodeBufCurrentPtr), first);
  std::memcpy(dst + first, At(kClipVideoRing), length - first);
  EncodeBufCurrentPtr = length > first ? kClipVideoRing + (length - first) : EncodeBufCurrentPtr + first;
  if (EncodeBufCurrentPtr == ring_end) EncodeBufCurrentPtr = kClipVideoRing;
  if (EncodeBufCurrentPtr == before && length != 0) {
    DBG_LINE(KERROR, " [Err] encode_size: %u", length);
    ASSERT(FALSE);
  }
  first_record = false;
  DlPublish(end);
}

void write_Vclip_audiochunk(UINT32 blocks) {
  const UINT32 length = blocks * kBlock;
  const bool head = first_record;
  UINT32 end = 0;
  UINT32 at = DlPlace(length + (head ? kHeadBytes : 0), end);
  UINT8* dst = At(kClipDownloadRing + at);
  if (head) dst += WriteHead(dst);
  if (audio_read + length > kAudioChunks * kAudioChunk) audio_read = 0;
  std::memcpy(dst, At(kClipAudioRing + audio_read), length);
  audio_read += length;
  if (audio_read >= kAudioChunks * kAudioChunk) audio_read = 0;
  first_record = false;
  DlPublish(end);
}

void VideoChunk() {
  _mp4& rec = Vclip_record();
  rec.V_ChunkOffset[rec.V_ChunkIndex++] = file_offset;
  write_Vclip_chunk(chunk_sum);
  file_offset += chunk_sum;
  ++seqNum;
  ++VseqNum;
  index_estimate = get_metafile_size(rec);
  chunk_sum = 0;
}

void AudioChunk(UINT32 blocks) {
  _mp4& rec = Vclip_record();
  rec.A_ChunkOffset[rec.A_ChunkIndex++] = file_offset;
  write_Vclip_audiochunk(blocks);
  file_offset += blocks * kBlock;
  ++seqNum;
  ++AseqNum;
}

void FrameStored() {
  _mp4& rec = Vclip_record();
  const UINT32 n = Video_Frame_Counter;
  if (n == 0) VClip_time1 = NU_Retrieve_Clock();

  MCameraObserver* ui = serial_start ? nullptr : CamUIPtr;
  const UINT32 s = (rec.Videotime + 5000) / 8000;
  if (s != last_second) {
    if (s > last_second + 10 || s < last_second) {
      DBG_LINE(KERROR, "[Err] videoTime: %u, uiTime: %u", rec.Videotime, last_second);
      ASSERT(FALSE);
    }
    last_second = s;
    if (ui) ui->RecordingTime(s);
    icon_armed = true;
  } else if (icon_armed) {
    if (ui) ui->RecordingIconTimer();
    icon_armed = false;
  }
  if (n == 0 && ui) ui->RecordingIconTimer();

  UINT32 size = FrameEncodeSize[ring_index];
  if (n == 0 && save_format == 2) size = size > kVolBytes ? size - kVolBytes : 0;
  rec.V_sample_size[n] = size;
  if (n >= 1) {
    rec.V_Sample_Duration[n - 1] = FrameEncodeTime[ring_index];
    rec.Videotime += FrameEncodeTime[ring_index];
  }
  rec.VideoData_size += size;
  chunk_sum += size;
  if ((n + 1) % frames_per_chunk == 0) VideoChunk();

  const UINT32 clip = rec.VideoData_size + index_estimate + rec.AudioData_size + 8;
  const UINT32 predicted = size + clip;
  if (save_format == 2) {
    if (free_space < predicted || free_space - predicted < kLeastFree) {
      camErrorType = 9;
      StopAtLimit();
    } else if (Video_Frame_Counter > kMaxVideoFrames || rec.A_SampleNumber > kMaxAudioSamples) {
      StopAtLimit();
    }
  } else if (predicted > kH263Limit || free_space < predicted ||
             free_space - predicted < kH263LeastFree) {
    StopAtLimit();
  }
  ++Video_Frame_Counter;
  ring_index = (ring_index + 1) % kRingSlots;
}

void MakeVClipData() {
  _mp4& rec = Vclip_record();
  rec.VideoOnly = rec.A_SampleNumber == 0 ? 1 : 0;
  rec.AudioCodec = 4;
  rec.V_frameNumber = Video_Frame_Counter;
  UINT8* meta = get_common_buffer_base_address();
  const UINT32 length = CamFunc::Making_MP4Format(rec, meta + 8);
  CamFunc::Copy4Byte(meta, seqNum);
  CamFunc::Copy4Byte(meta + 4, length);
  NU_Sleep(30);
  if (FrameCount < 30) {
    NU_Sleep(100);
  } else if (FrameCount < 50) {
    NU_Sleep(50);
  }
  Vclip_SetTaskEvents(T_VCLIPSAVE, 4);
  VideoClip_Active = 0;
}

void ClipStop() {
  _mp4& rec = Vclip_record();
  CamFunc::VclipStop();
  ev_videoclip_stop_on = 1;
  if (Video_Frame_Counter > 0) {
    // The last frame lasts as long as the interval that followed it, or as the one before.
    UINT32 last = FrameEncodeTime[ring_index];
    if (last == 0 && Video_Frame_Counter >= 2) last = rec.V_Sample_Duration[Video_Frame_Counter - 2];
    rec.V_Sample_Duration[Video_Frame_Counter - 1] = last;
    rec.Videotime += last;
  }
  if (Video_Frame_Counter > rec.V_ChunkIndex * frames_per_chunk) {
    VideoChunk();
    NU_Sleep(10);
  }
  // The last two blocks are dropped from the count, the time and the bytes alike, and only
  // where they are not in a chunk already written.
  UINT32 unwritten = rec.A_SampleNumber - AseqNum * 12;
  if (rec.A_SampleNumber > 2) {
    const UINT32 drop = unwritten < 2 ? unwritten : 2;
    for (UINT32 k = 0; k < drop; ++k) {
      --rec.A_SampleNumber;
      rec.Audiotime -= rec.A_Sample_Duration[rec.A_SampleNumber];
      rec.AudioData_size -= kBlock;
    }
    unwritten -= drop;
  }
  while (unwritten > 0) {
    const UINT32 blocks = unwritten > 12 ? 12 : unwritten;
    AudioChunk(blocks);
    unwritten -= blocks;
  }
  if (rec.VideoData_size < 800) {
    DBG_LINE(KERROR, "[Err] low Video = %u", rec.VideoData_size);
    camErrorType = 11;
  } else if (Mov.AudioType != 0 && rec.AudioData_size < 500) {
    DBG_LINE(KERROR, "[Err] low Audio = %u", rec.AudioData_size);
    camErrorType = 11;
  }
  IG_EncodeAudioStop();
  MakeVClipData();
}

// Appends one encoded frame to the encoded-video ring.
UINT32 MoveEncodedDataToBuffer(UINT32 address, UINT32 size) {
  if (size == 0) {
    DBG_LINE(KERROR, " [Err] u32Size NULL");
    ASSERT(FALSE);
    return 0;
  }
  FrameEncodeSize[FrameBufferIndex] = size;
  FrameBufferIndex = (FrameBufferIndex + 1) % kRingSlots;
  ++FrameCount;
  const UINT32 ring_end = kClipVideoRing + kClipVideoRingSize;
  UINT32 first = ring_end - vring_cur;
  if (first > size) first = size;
  std::memcpy(At(vring_cur), At(address), first);
  std::memcpy(At(kClipVideoRing), At(address) + first, size - first);
  vring_cur = size > first ? kClipVideoRing + (size - first) : vring_cur + first;
  if (vring_cur == ring_end) vring_cur = kClipVideoRing;
  return 1;
}

}  // namespace

UINT32 gVClip_DLwriteptr = 0;
UINT32 gVClip_DLreadptr = 0;

// ---- The frame hand-over ----

void prvEncodeVideoInHISR() {
  if (bEncodeEnd == 0 || GetSysInfoPtr(T_VIDENC)->stack_address == nullptr) {
    ++gnFailCount;
    DBG_LINE(KCAM, "[CAM] VideoInHISR Fail : %d", gnFailCount);
    return;
  }
  ++gCamFrameNum;
  const UNSIGNED now = NU_Retrieve_Clock();
  if (save_format != 2 && gCamFrameNum > 4) {
    // H.263 takes five frames in 380 ticks at most. At the sensor's 15 frames a second five
    // frames come in 333 ticks, so every fifth is dropped and an H.263 clip runs at about 12
    // frames a second; each kept frame's duration is its real interval, so the clip's time
    // stays true.
    if (now - camtime < 380) {
      gCamFrameNum = 0;
      camtime = now;
      NU_Sleep(1);
      return;
    }
    camtime = now;
  } else if (ClipOnCard() && gCamFrameNum > 11) {
    // The card keeps up with eleven frames of every twelve.
    gCamFrameNum = 0;
    NU_Sleep(5);
    return;
  }
  UINT32 interval = (now - VClip_time1) * 8;
  if (interval > 8000) interval = 8000;
  FrameEncodeTime[FrameBufferIndex] = interval;
  VClip_time1 = now;
  bEncodeEnd = 0;
  Vclip_SetTaskEvents(T_VIDENC, 1);
}

// ---- The video encoder task ----

VOID IG_VideoEncodeTask(UNSIGNED, VOID*) {
  FrameBufferIndex = 0;
  std::memset(FrameEncodeSize, 0, sizeof FrameEncodeSize);
  std::memset(FrameEncodeTime, 0, sizeof FrameEncodeTime);
  IG_EncodeInit(save_size, get_Vclip_avgbitrate_for_encoding(), 15, save_format);
  NU_Sleep(80);
  if (Mov.AudioType == 1) IG_EncodeAudioInit(GSMAMR_CODEC);
  NU_Sleep(1);
  std::memset(&Vclip_record(), 0, sizeof(_mp4));
  vring_cur = kClipVideoRing;
  bEncodeEnd = 1;
  FrameCount = 0;
  gCamFrameNum = 0;
  camtime = NU_Retrieve_Clock();
  NU_EVENT_GROUP* group = &GetSysInfoPtr(T_VIDENC)->evGrp;
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(group, 1 | 8, NU_OR_CONSUME, &got, NU_SUSPEND) != NU_SUCCESS) continue;
    if (got & 8) SuspendSelf();
    if (!(got & 1)) continue;
    if (bEncodeEnd == 1) {
      ++gnFailCount;
      DBG_LINE(KCAM, "[CAM] bEncodeEnd Fail : %d", gnFailCount);
      continue;
    }
    IG_Encode(kClipEncodeOut);
    UINT32 size = 0;
    if (IG_EncodePostProcess(&size) && size != 0 && VideoClip_Active &&
        MoveEncodedDataToBuffer(kClipEncodeOut, size)) {
      ++gEncInfo.frameCnt;
      if (size > 30000) DBG_LINE(KCAM, " ** Err : %u ## ", size);
      Vclip_PostClip(1);
    }
    if (flag_pause && VIDEO_ENC_ACTIVE == 0 && video_pause == 1) {
      video_pause = 0;
      VideoClip_Active = 0;
    }
    bEncodeEnd = 1;
  }
}

// ---- The audio encoder task ----

VOID IG_AudioEncodeTask(UNSIGNED, VOID*) {
  UINT32 offset = 0, blocks = 0, chunks = 0;
  INT32 drift = 0;
  bool first = true, was_paused = false;
  video_pause = 0;
  UNSIGNED restart = NU_Retrieve_Clock();
  NU_Sleep(100);
  UNSIGNED reference = NU_Retrieve_Clock();
  NU_EVENT_GROUP* group = &GetSysInfoPtr(T_AUDENC)->evGrp;
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(group, 4 | 0x10, NU_OR_CONSUME, &got, NU_SUSPEND) != NU_SUCCESS) continue;
    if (got & 0x10) SuspendSelf();
    if (!(got & 4) || !go_on_encodetask()) continue;
    const UNSIGNED now = NU_Retrieve_Clock();
    if (flag_pause) {
      VIDEO_ENC_ACTIVE = 0;
      video_pause = 1;
      if (now - restart < 400) VideoClip_Active = 0;
    } else if (VideoClip_Active == 0) {
      VideoClip_Active = 1;
    }
    if (was_paused && !flag_pause) {
      VideoClip_Active = 1;
      video_pause = 0;
      restart = now;
      was_paused = false;
      continue;
    }
    was_paused = flag_pause != 0;
    _mp4& rec = Vclip_record();
    // The sample table ends at 71,280 samples, as the clip task's own limit does.
    if (rec.A_SampleNumber >= kMaxAudioSamples) {
      StopAtLimit();
      continue;
    }
    if (first) {
      offset = 0;
      chunks = 0;
      first = false;
    }
    IG_EncodeAudio(kClipAudioRing + offset);
    INT32 d = 0;
    if (++blocks == 250) {
      d = (30000 - static_cast<INT32>(now - reference)) * 8;
      if (d > 150) d = 150;
      if (d < -150) d = -150;
      drift = d;
      blocks = 0;
      reference = now;
    }
    offset += kBlock;
    if (!go_on_encodetask()) continue;
    rec.A_sample_size[rec.A_SampleNumber] = kBlock;
    rec.A_Sample_Duration[rec.A_SampleNumber] = static_cast<UINT32>(960 - d);
    rec.AudioData_size += kBlock;
    rec.Audiotime += static_cast<UINT32>(960 - d);
    ++rec.A_SampleNumber;
    if (rec.A_SampleNumber % 12 == 0) {
      Vclip_PostClip(2);
      if (++chunks == kAudioChunks) {
        offset = 0;
        chunks = 0;
      }
    }
  }
  (void)drift;
}

// ---- The clip task ----

VOID Vclip_task(UNSIGNED, VOID*) {
  ev_videoclip_stop_on = 0;
  seqNum = 0;
  gVClip_DLwriteptr = 0;
  gVClip_DLreadptr = 0;
  VseqNum = 0;
  AseqNum = 0;
  Video_Frame_Counter = 0;
  gnFailCount = 0;
  frames_per_chunk = 15;
  EncodeBufCurrentPtr = kClipVideoRing;
  audio_read = 0;
  file_offset = kHeadBytes;
  chunk_sum = 0;
  index_estimate = 0;
  ring_index = 0;
  last_second = 0;
  icon_armed = false;
  first_record = true;

  if (GetQueueInfoPtr(Q_VCLIPTASK)->stack_address != nullptr) ThePlatform.DeleteQueue(Q_VCLIPTASK);
  QUEINFO* q = ThePlatform.CreateQueue(Q_VCLIPTASK);
  const UNICHAR drive = Mov.FName[1];
  if (Mov.FName[0] != u'/' || (drive != u'a' && drive != u'b')) {
    char name[520];
    DBG_LINE(KERROR, "[Err] file name error=%s (Line:%d)", UCS2toUTF8(name, sizeof name, Mov.FName),
             __LINE__);
    ASSERT(FALSE);
  }
  free_space = drive == u'b' ? GetFreeMemSize_MMC() : GetFreeMemSize();

  for (;;) {
    UNSIGNED words[8];
    UNSIGNED size = 0;
    if (NU_Receive_From_Queue(&q->queue, words, q->message_size, &size, NU_SUSPEND) != NU_SUCCESS) {
      DBG_LINE(KERROR, "[Err] Q_VCLIPTASK Error!!!!!");
      continue;
    }
    switch (words[0]) {
      case 1:
        if (go_on_encodetask()) FrameStored();
        break;
      case 2:
        if (go_on_encodetask()) AudioChunk(12);
        break;
      case 4: ClipStop(); break;
      case 8:
        ev_videoclip_stop_on = 0;
        vclip_pause = 0;
        ThePlatform.DeleteQueue(Q_VCLIPTASK);
        SuspendSelf();
        break;
      default: break;
    }
  }
}
