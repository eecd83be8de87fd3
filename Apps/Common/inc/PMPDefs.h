// What the music and video players share on their queues: the play state, the two command
// families (player commands and engine reports), the player's own questions and the library
// status bits.

#pragma once

#include "base/types.h"

// The play state of a player; the same enumeration carries the command-stack states.
enum PMP_STATE_MACHINE : UINT8 {
  PMP_STATE_NONE = 0,
  PMP_STATE_START = 1,  // playing
  PMP_STATE_STOP = 2,
  PMP_STATE_PAUSE = 3,
  PMP_STATE_RESUME = 4,  // playing again after a pause
  PMP_STATE_PREVIOUS = 5,
  PMP_STATE_NEXT = 6,
  PMP_STATE_FF = 7,
  PMP_STATE_REW = 8,
  PMP_STATE_FFRAME = 9,
  PMP_STATE_CFRAME = 10,
  PMP_STATE_DISPLAY_FFRAME = 11,
  PMP_STATE_DISPLAY_CFRAME = 12,
  PMP_STATE_STOP_IN_PROGRESS = 13,
  PMP_STATE_BACK_IN_PROGRESS = 14,
  PMP_STATE_EXIT = 15,
  CMD_STATE_IDLE = 100,
  CMD_STATE_BUSY = 101,
  CMD_STATE_STOPPING = 102,
};

inline bool IsPlayingState(UINT8 s) { return s == PMP_STATE_START || s == PMP_STATE_RESUME; }
inline bool IsSearchingState(UINT8 s) { return s == PMP_STATE_FF || s == PMP_STATE_REW; }

// Player commands (sub command of ECMD_MAIN_PMP_UIEVENT), from keys, option window, library.
inline constexpr UNSIGNED ECMD_MAIN_PMP_UIEVENT = 0x0201F008;
// Engine reports (ECMD_SET_...) and, with sub 255, a key event copied from the GUI dispatcher.
inline constexpr UNSIGNED ECMD_MAIN_PMP_MUI = 0x2001F002;
inline constexpr UNSIGNED ECMD_MAIN_MUSIC_OPTION = 0x0101F001;
inline constexpr UNSIGNED ECMD_MAIN_MOVIE_OPTION = 0x0104F003;
inline constexpr UNSIGNED kPMPQueuedKeySub = 255;

enum : UNSIGNED {
  ECMD_MUSIC_LCD_ONOFF_TIMER_ON = 7,
  ECMD_PMP_PLAY = 15,
  ECMD_PMP_TRANSFER_TO_PHONE_OR_BT = 16,
  ECMD_PMP_STOP = 17,
  ECMD_PMP_ADD_FAVORITES_SELECTED = 18,
  ECMD_PMP_ADD_FAVORITES_MULTIPLE = 19,
  ECMD_PMP_DO_NOT_PLAY = 20,
  ECMD_PMP_SEND_VIA_MM_MSG = 22,
  ECMD_PMP_SEND_VIA_EMAIL = 23,
  ECMD_PMP_SEND_VIA_BT = 24,
  ECMD_PMP_SETAS_VOICE_CALL_RINGTONE = 25,
  ECMD_PMP_SETAS_VIDEO_CALL_RINGTONE = 26,
  ECMD_PMP_SETAS_CALLER_RINGTONE = 27,
  ECMD_PMP_LOCK = 30,
  ECMD_PMP_BT_VISIBILITY_SELECTED = 31,
  ECMD_PMP_BT_VISIBILITY_ALL = 33,
  ECMD_PMP_DETAILS = 34,
  ECMD_PMP_SETTINGS = 36,
  ECMD_PMP_PLAY_VIA_PHONE = 37,
  ECMD_PMP_PLAY_VIA_BT_HEADSET = 38,
  ECMD_PMP_ADD_OTHER_LIST_SELECTED = 39,
  ECMD_PMP_ADD_OTHER_LIST_MULTIPLE = 40,
  ECMD_PMP_DO_NOT_PLAY_SELECTED = 43,
  ECMD_PMP_PAUSE = 45,
  ECMD_PMP_REMOVE_FROM_PLAY_LIST = 47,
  ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED = 75,
  ECMD_ALBUM_DELETE_SELECTED = 77,
  ECMD_ALBUM_SET_AS_WALLPAPER = 84,
  ECMD_ALBUM_LOCK = 92,
  ECMD_PMP_BACK = 103,
  ECMD_PMP_PREVIOUS = 104,
  ECMD_PMP_NEXT = 105,
  ECMD_PMP_REW = 106,
  ECMD_PMP_FF = 107,
  ECMD_PMP_SEARCH_RESUME = 108,
  ECMD_KEY_BACK = 159,
  ECMD_PMP_RENAME = 166,
  ECMD_PMP_ADD_MUSIC_FROM_FAVORITE = 168,
  ECMD_PMP_MOVE_TRACK_IN_PLAYLIST = 169,
  ECMD_PMP_REMOVE_SELECTED = 232,
  ECMD_PMP_REMOVE_MULTIPLE = 233,
  ECMD_PMP_REMOVE_ALL = 234,
  ECMD_PMP_DELETE_SELECTED = 235,
  ECMD_PMP_DELETE_ALL = 237,
  ECMD_ALBUM_REMOVE_SELECTED = 191,
  ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED = 242,
  ECMD_MULTIPLE_OPERATION = 252,
  ECMD_ALBUM_BT_VISIBILITY_SELECTED = 256,
};

// Engine reports (sub commands of ECMD_MAIN_PMP_MUI).
enum : UNSIGNED {
  ECMD_SET_CUR_TIME = 2,
  ECMD_SET_DECODE_DONE = 3,
  ECMD_SET_ERROR = 4,
  ECMD_SET_S2V = 6,
  ECMD_SET_GET_FIRST_FRAME_ACK = 9,
  ECMD_SET_PLAY_START_ACK = 10,
  ECMD_SET_PAUSE_ACK = 11,
  ECMD_SET_RESUME_ACK = 12,
  ECMD_SET_FF_ACK = 13,
  ECMD_SET_FF_RESUME_ACK = 14,
};

// The command-stack state that says the engine stopped sounding since the last search began.
inline constexpr INT32 kStackEngineStopped = 2;

// The player's own questions (PmpDialogCmd).
enum PmpDialog : INT32 {
  EPmpDlgNone = 0,
  EPmpDlgSilentPlay = 125,
  EPmpDlgSilentResume = 126,
  EPmpDlgBTResume = 127,
  EPmpDlgBTRequestConfirm = 128,
};

// Bits of mLibraryStatus.
enum LIBRARY_STATUS : INT8 { ELIB_INITIALIZE = 1, ELIB_HAS_FOCUS = 2 };

// Bluetooth remote-control key ids (low byte of an avrcKeyPressed event's button).
enum : UINT8 {
  AVRC_ID_VOL_UP = 0x41,
  AVRC_ID_VOL_DOWN = 0x42,
  AVRC_ID_PLAY = 0x44,
  AVRC_ID_STOP = 0x45,
  AVRC_ID_PAUSE = 0x46,
  AVRC_ID_REWIND = 0x48,
  AVRC_ID_FAST_FOR = 0x49,
  AVRC_ID_FORWARD = 0x4B,
  AVRC_ID_BACKWARD = 0x4C,
  AVRC_ID_RELEASED = 0xFF,
};

// Player log lines (debug mask bit KGRAFIX).
inline constexpr UINT32 kPMPLogBit = 0x00200000;
