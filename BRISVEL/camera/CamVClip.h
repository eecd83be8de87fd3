// The camcorder's recording engine: the movie control task's clip commands (start, stop, pause,
// resume, kill), the four recording tasks (the clip task "T_VCLIPTASK", the save task
// "T_VCLIPSAVE", the video encoder task "T_VIDENC", the audio encoder task "T_AUDENC"), the
// recording record `MP4` and the 3GP writer that turns it into the clip's movie box.
//
// A clip file: a 36-byte file-type box, the media-data box holding 15-frame video chunks and
// 12-block AMR chunks in the order they were made, then the movie box. The clip task hands the
// chunks to the save task as records in the download ring; the save task appends them to
// "incomplete_contents.tmp" on the clip's drive and gives the file its name once it is whole.

#pragma once

#include "VOZarod/DspAlgs/ig_encode.h"  // the recording's run flags the encoder reads
#include "base/types.h"

struct MovieClipRecorder;

// ---- The recording record ----

inline constexpr UINT32 kVclipMaxVideoSamples = 90010;
inline constexpr UINT32 kVclipMaxAudioSamples = 72010;
inline constexpr UINT32 kVclipMaxChunks = 6010;

struct _mp4 {
  UINT8 VOL[18];  // the video object and layer headers the first MPEG-4 frame began with
  INT32 Video_size;
  UINT32 VideoClipTotalTime;  // 1/8000 s, as every time below
  UINT32 Videotime;
  UINT32 Audiotime;
  UINT32 V_sample_size[kVclipMaxVideoSamples];
  UINT8 VideoCodec;  // 0 MPEG-4, 1 H.263
  UINT32 V_frameNumber;
  UINT8 VideoOnly;
  UINT32 V_Sample_Duration[kVclipMaxVideoSamples];
  UINT32 V_ChunkOffset[kVclipMaxChunks];
  UINT32 V_ChunkIndex;
  UINT32 VideoData_size;
  UINT16 A_sample_size[kVclipMaxAudioSamples];
  UINT8 AudioCodec;  // 4 AMR
  UINT32 A_frameNumber;
  UINT32 A_SampleNumber;
  UINT32 A_Sample_Duration[kVclipMaxAudioSamples];
  UINT32 A_ChunkOffset[kVclipMaxChunks];
  UINT32 A_ChunkIndex;
  UINT32 AudioData_size;
};
static_assert(sizeof(_mp4) == 1200296);

// The record in the media table area (cleared at every start).
_mp4& Vclip_record();

// ---- Settings and run flags (shared by the control and the tasks) ----

extern UINT8 save_format;  // 2 MPEG-4, 4 H.263
extern UINT8 save_size;    // picture size code: 6 VGA, 0 CIF, 1 QVGA, 2 QCIF, 5 SQCIF
extern UINT32 VideoClip_Quality;
extern UINT8 voice_rec;
extern UINT32 frames_per_chunk;

extern UINT8 VideoClip_Active;
extern UINT16 pause_count;
extern UINT8 video_pause;
extern UINT32 ev_videoclip_stop_on;
extern UINT8 bEncodeEnd;
extern UINT8 camErrorType;  // 0 saved, 6 file error, 9 free space, 11 too little data
extern UINT32 seqNum, VseqNum, AseqNum;
extern UINT16 gnFailCount;
extern UINT32 Video_Frame_Counter;
extern UINT32 FrameCount;  // frames the video encoder stored in this recording

// Download ring positions (written by the clip task, read by the save task).
extern UINT32 gVClip_DLwriteptr;
extern UINT32 gVClip_DLreadptr;

UINT8 get_Vclip_saveformat();
UINT8 get_Vclip_ImageSize();
UINT32 get_Vclip_avgbitrate_for_encoding();
UINT32 go_on_encodetask();
void create_Vclip_task();
// Events to one of the recording's tasks, and a word to the clip task's queue (never waiting):
// nothing when the task or queue does not exist.
void Vclip_SetTaskEvents(UINT32 task, UNSIGNED bits);
void Vclip_PostClip(UINT32 word);
void start_voice_codec();
void StopVideoForVideoclip();

namespace CamVClipTask {
void set_Vclip_saveformat(UINT8 format);
void set_Vclip_savesize(UINT16 sensorSizeCode);
UINT32 Get_Vclip_xysize();
UINT8 get_Vclip_voice_rec();
UINT8 Use_ftyp();
UINT32 get_Vclip_SeqNum();
UINT32 get_ASeqNum();
UINT32 Get_Vclip_audiocodec();  // "isom" when the clip has sound, else 0
void EncodeTask_Termination();
}  // namespace CamVClipTask

namespace CamFunc {
void VideoClipStart();
void VideoClipStop();
void VideoClipPause();
void VideoClipResume();
void VideoClipKill();
// True from a recording's start until its clip is saved and its tasks are gone.
bool VideoClipRecording();
void VclipStop();
// Deletes what an interrupted recording left: "/a/incomplete_contents.tmp" and
// "/b/incomplete_contents.tmp".
void del_incompleteData();
// Builds the movie box of `rec` at `dest`; returns its size.
UINT32 Making_MP4Format(_mp4& rec, UINT8* dest);
UINT8* Copy4Byte(UINT8* dest, UINT32 value);
// The recording as the movie control task carries out the clip commands (start-up installs
// it there).
MovieClipRecorder ClipRecorder();
}  // namespace CamFunc

UINT8* SwitchNCopy4Byte(UINT8* dest, UINT32 value);
UINT8* SwitchNCopy2Byte(UINT8* dest, UINT16 value);

// The index size the clip will need, as estimated while recording.
UINT32 get_metafile_size(const _mp4& rec);

// The frame service's call for every camera frame in movie mode.
void prvEncodeVideoInHISR();
