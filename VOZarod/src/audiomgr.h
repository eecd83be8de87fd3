// "T_AUD": plays a movie's sound. One access unit per tick goes from the audio receive buffer
// to the DSP decoder or the ARM decoders; the task obeys the engine's stream messages, ends the
// audio at the end of the file, reports the play time (in audio-led play the movie's clock) and
// gives the video task the time of the sound being heard.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// Bits of the task's event group.
inline constexpr UNSIGNED EV_AUD_DECODE = 0x2;     // "ad_mode": decode the next unit
inline constexpr UNSIGNED EV_AUD_INIT = 0x200;     // a new file: set the decoder up
inline constexpr UNSIGNED EV_AUD_END = 0x800;      // "adend_mode": the last sound has played

VOID audiodecode_task(UNSIGNED argc, VOID* argv);
void process_ADEC_pbc(UINT32 command, UINT32 tposition, UINT32 param);
void Adec_start();
// With bCurrent, the time of the sound heard, at most every 500 ms and never backwards;
// otherwise `time` itself.
void aTimeUpdateToCP(UINT32 time, BOOL bCurrent = FALSE);
// The media time (ms) of the sound being heard, for the video task's synchronisation.
INT32 getAudioPlayTS();
INT32 companAudioPlayTS();
// Ticks until the next decode tick, from how much sound is queued.
UINT32 getNextAudioEventTime();
void audio_DSPdecoding(UINT32 no_of_frame);
void audio_ARMdecoding(UINT32 no_of_frame);
void audio_LastDSPdecoding();
void audio_LastARMdecoding();
void audio_BufferEmpty();
void audio_Terminate();
// Ends the movie's sound for good from the audio task (a stream the decoder cannot read): the
// picture plays on, started now when it was waiting for the sound; a file with nothing else to
// play ends with an error. Does not return.
void MOV_EndAudioStream();
void nu_tid_ad_timer(UNSIGNED timer_arrgc);
void nu_tid_adend_timer(UNSIGNED timer_arrgc);

// The frame duration (ms) of the movie's audio codec at `rate` Hz; `mpegType` is the MPEG
// audio type (0x20 MPEG-1, 0x21 MPEG-2, 0x22 MPEG-2.5). 0 for a codec the task does not play.
UINT32 AudioFrameDuration(UINT8 codec, UINT32 rate, UINT32 mpegType);
// The time (ticks) still to play once every unit has been handed on.
UINT32 AudioRemainingTime();
