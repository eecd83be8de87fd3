// The message categories of the modem link, both ways: a message is one record of a main
// category (u32, one bit per family, so that one subscription to (main, 0) covers several
// families), a sub category (u8) and a payload whose layout the category defines.
//
// Every file that sends to the modem side or subscribes to its messages takes its numbers from
// here; the modem side knows the same numbers from the wire.

#pragma once

#include "base/types.h"

inline constexpr UINT32 NONE_EVENT = 0;

// ---- The modem side to this side, and the application-defined family between tasks here ----

inline constexpr UINT32 IPC_CMD_INFO = 1;
inline constexpr UINT8 IPC_SUB_CMD_KEY = 1;
inline constexpr UINT8 IPC_SUB_CMD_TA = 2;
inline constexpr UINT8 IPC_SUB_CMD_BATT_LEVEL = 3;
inline constexpr UINT8 IPC_SUB_CMD_TIME = 4;
inline constexpr UINT8 IPC_SUB_CMD_CP_PRODUCT_ID = 5;
inline constexpr UINT8 IPC_SUB_CMD_SIDE_UP = 6;
inline constexpr UINT8 IPC_SUB_CMD_SIDE_DOWN = 7;
inline constexpr UINT8 IPC_SUB_CMD_IMEI = 8;
inline constexpr UINT8 IPC_SUB_CMD_NET_INFO = 9;
inline constexpr UINT8 IPC_SUB_CMD_BT_INFO = 10;
inline constexpr UINT8 IPC_SUB_CMD_RSSI_INFO = 11;
inline constexpr UINT8 IPC_SUB_CMD_EXT_BATT = 12;
inline constexpr UINT8 IPC_SUB_CMD_EXT_BATT_LEVEL = 13;
inline constexpr UINT8 IPC_SUB_CMD_IMEI_SET = 14;

inline constexpr UINT32 IPC_CMD_UI_EVENT = 2;
inline constexpr UINT8 IPC_SUB_CMD_CALL_OFFERING = 1;
inline constexpr UINT8 IPC_SUB_CMD_CALL_CONNECTED = 2;
inline constexpr UINT8 IPC_SUB_CMD_CALL_DISCONNECTED = 3;
inline constexpr UINT8 IPC_SUB_CMD_MESSAGE = 4;
inline constexpr UINT8 IPC_SUB_CMD_ALARM = 5;
inline constexpr UINT8 IPC_SUB_CMD_ALARM_END = 6;
inline constexpr UINT8 IPC_SUB_CMD_NEW_MESSAGE_NOTIFY = 7;

inline constexpr UINT32 IPC_CMD_POWER = 4;
inline constexpr UINT8 IPC_SUB_CMD_SLEEP_RESPONSE = 1;
inline constexpr UINT8 IPC_SUB_CMD_SLEEP_CONTROL = 2;

inline constexpr UINT32 IPC_CMD_SYS_CONTROL = 8;
inline constexpr UINT8 IPC_SUB_CMD_UART_SEL = 1;
inline constexpr UINT8 IPC_SUB_CMD_EXTERNAL_EVENT = 2;
inline constexpr UINT8 IPC_SUB_CMD_TVOUT_MODE = 3;
inline constexpr UINT8 IPC_SUB_CMD_USB_SEL = 4;
inline constexpr UINT8 IPC_SUB_CMD_REQUEST_AP_VER = 5;
inline constexpr UINT8 IPC_SUB_CMD_TFLASH = 6;
inline constexpr UINT8 IPC_SUB_CMD_USB_SETTINGS_CHANGE = 7;
inline constexpr UINT8 IPC_SUB_CMD_USB_CONNECTED = 8;
inline constexpr UINT8 IPC_SUB_CMD_RESET_RESPONSE = 9;
inline constexpr UINT8 IPC_SUB_CMD_USB_DISCONNECTED = 10;
inline constexpr UINT8 IPC_SUB_CMD_AP_APP_RESUME = 11;
inline constexpr UINT8 IPC_SUB_CMD_AP_APP_EXIT = 12;
inline constexpr UINT8 IPC_SUB_CMD_LINKDESK_CON = 13;
inline constexpr UINT8 IPC_SUB_CMD_BT_SPP_EVENT = 14;
inline constexpr UINT8 IPC_SUB_CMD_BT_SPP_CLOSE = 15;
inline constexpr UINT8 IPC_SUB_CMD_AP_APP_EXIT_IN_APSIDE = 16;

inline constexpr UINT32 IPC_CMD_SETTING = 16;
inline constexpr UINT8 IPC_SUB_CMD_LANGUAGE = 1;
inline constexpr UINT8 IPC_SUB_CMD_SECURITY = 2;
inline constexpr UINT8 IPC_SUB_CMD_PROFILE = 3;
inline constexpr UINT8 IPC_SUB_CMD_LOCK_KEY = 4;
inline constexpr UINT8 IPC_SUB_CMD_HALL_SENSING = 5;
inline constexpr UINT8 IPC_SUB_CMD_SIM = 6;
inline constexpr UINT8 IPC_SUB_CMD_PASSWORD = 7;
inline constexpr UINT8 IPC_SUB_CMD_DATE_FORMAT = 8;
inline constexpr UINT8 IPC_SUB_CMD_PRIVACY_LOCK = 9;
inline constexpr UINT8 IPC_SUB_CMD_PASSWORD_VALID = 10;
inline constexpr UINT8 IPC_SUB_CMD_AP_SOUND_SETTING = 11;
inline constexpr UINT8 IPC_SUB_CMD_AP_WAKEUP = 12;
inline constexpr UINT8 IPC_SUB_CMD_DEBUG_LEVEL = 13;

inline constexpr UINT32 IPC_CMD_FILE = 32;
inline constexpr UINT8 IPC_SUB_CMD_UPDATE_LIST = 1;
inline constexpr UINT8 IPC_SUB_CMD_THUMBNAIL_LIST = 2;
inline constexpr UINT8 IPC_SUB_CMD_PLAY_FILE = 3;
inline constexpr UINT8 IPC_SUB_CMD_READ_FILE = 4;
inline constexpr UINT8 IPC_SUB_CMD_DELETE_FILE = 5;
inline constexpr UINT8 IPC_SUB_CMD_RENAME_FILE = 6;
inline constexpr UINT8 IPC_SUB_CMD_CREATE_NEW_FOLDER = 7;
inline constexpr UINT8 IPC_SUB_CMD_DELETE_FOLDER = 8;
inline constexpr UINT8 IPC_SUB_CMD_CHANGE_PROTECTION = 9;
inline constexpr UINT8 IPC_SUB_CMD_SHOW_DETAIL = 10;
inline constexpr UINT8 IPC_SUB_CMD_REQUEST_MEMORY_STATUS = 11;
inline constexpr UINT8 IPC_SUB_CMD_MOVE_FILE = 12;
inline constexpr UINT8 IPC_SUB_CMD_CONFIRM = 13;
inline constexpr UINT8 IPC_SUB_CMD_RESPONSE_INPUTED_STRING = 14;
inline constexpr UINT8 IPC_SUB_CMD_FILE_SIZE = 15;
inline constexpr UINT8 IPC_SUB_CMD_FILE_EXIST = 16;
inline constexpr UINT8 IPC_SUB_CMD_GET_ATTRIBUTE = 17;
inline constexpr UINT8 IPC_SUB_CMD_MEMORY_CONFIRM = 18;
inline constexpr UINT8 IPC_SUB_CMD_DIRECT_FILE_PLAY = 19;
inline constexpr UINT8 IPC_SUB_CMD_DIRECT_FILE_RETURN = 20;
inline constexpr UINT8 IPC_SUB_CMD_FILE_READ_DONE = 21;
inline constexpr UINT8 IPC_SUB_CMD_FILE_RREVIEW = 22;
inline constexpr UINT8 IPC_SUB_CMD_COPY_AP_FILE = 23;
inline constexpr UINT8 IPC_SUB_CMD_CHANGE_BT = 24;
inline constexpr UINT8 IPC_SUB_CMD_UPDATE_BT_LIST = 25;
inline constexpr UINT8 IPC_SUB_CMD_FILE_MOVE_DONE = 26;
inline constexpr UINT8 IPC_SUB_CMD_FOPEN = 27;
inline constexpr UINT8 IPC_SUB_CMD_FREAD = 28;
inline constexpr UINT8 IPC_SUB_CMD_FWRITE = 29;
inline constexpr UINT8 IPC_SUB_CMD_FSEEK = 30;
inline constexpr UINT8 IPC_SUB_CMD_FCLOSE = 31;
inline constexpr UINT8 IPC_SUB_CMD_FTELL = 32;
inline constexpr UINT8 IPC_SUB_CMD_FILE_DETAIL = 33;
inline constexpr UINT8 IPC_SUB_CMD_SLIDESHOW_LIST = 34;
inline constexpr UINT8 IPC_SUB_CMD_RESPONSE_BROWSING = 35;
inline constexpr UINT8 IPC_SUB_CMD_CHANGE_BT_ALL = 36;
inline constexpr UINT8 IPC_SUB_CMD_FOLDER_BT_INFO = 37;
inline constexpr UINT8 IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE = 38;
inline constexpr UINT8 IPC_SUB_CMD_CP_DUPLICATION_CHECK = 39;
inline constexpr UINT8 IPC_SUB_CMD_FSEEK_READ = 40;
inline constexpr UINT8 IPC_SUB_CMD_FILE_OPENED = 41;
inline constexpr UINT8 IPC_SUB_CMD_SHOW_FILE_STAT = 42;
inline constexpr UINT8 IPC_SUB_CMD_FORMAT = 48;
inline constexpr UINT8 IPC_SUB_CMD_MULTIPLE_DELETE = 49;

inline constexpr UINT32 IPC_CMD_SMARTCARD = 64;
inline constexpr UINT8 IPC_SUB_CMD_SD_NOTIFY = 1;
inline constexpr UINT8 IPC_SUB_CMD_SD_IO_RESuLT = 2;
inline constexpr UINT8 IPC_SUB_CMD_SD_READY = 3;

inline constexpr UINT32 IPC_CMD_AUDIO = 128;
inline constexpr UINT8 IPC_SUB_CMD_CP_USE_AMP = 1;
inline constexpr UINT8 IPC_SUB_CMD_REQ_AMP_POWER_OFF = 2;
inline constexpr UINT8 IPC_SUB_CMD_AUDIO_PATH = 3;
inline constexpr UINT8 IPC_SUB_CMD_CHANGE_MIDI_VOL = 4;

inline constexpr UINT32 IPC_CMD_BLUETOOTH = 256;
inline constexpr UINT8 IPC_SUB_CMD_BT_STATUS = 1;
inline constexpr UINT8 IPC_SUB_CMD_RESP_ACTIVATE = 2;
inline constexpr UINT8 IPC_SUB_CMD_RESP_CONNECT = 3;
inline constexpr UINT8 IPC_SUB_CMD_RESP_DISCONNECT = 4;
inline constexpr UINT8 IPC_SUB_CMD_RESP_CANCEL = 5;
inline constexpr UINT8 IPC_SUB_CMD_NOTIFY_EVENT = 6;
inline constexpr UINT8 IPC_SUB_CMD_BT_DEVICE_NAME = 7;
inline constexpr UINT8 IPC_SUB_CMD_AVRCP_KEY = 8;
inline constexpr UINT8 IPC_SUB_CMD_REQ_PAIRING = 9;
inline constexpr UINT8 IPC_SUB_CMD_REQ_CONFIRM = 10;
inline constexpr UINT8 IPC_SUB_CMD_AVRCP_PLAY = 11;
inline constexpr UINT8 IPC_SUB_CMD_INFORM_MSG = 12;
inline constexpr UINT8 IPC_SUB_CMD_REQ_RENAME = 13;

inline constexpr UINT32 IPC_CMD_CAMERA = 512;
inline constexpr UINT8 IPC_SUB_CMD_CAMERA_ON = 1;
inline constexpr UINT8 IPC_SUB_CMD_CAMERA_OFF = 2;
inline constexpr UINT8 IPC_SUB_CMD_PREVIEW_START = 3;
inline constexpr UINT8 IPC_SUB_CMD_PREVIEW_RESTART = 4;
inline constexpr UINT8 IPC_SUB_CMD_PREVIEW_STOP = 5;
inline constexpr UINT8 IPC_SUB_CMD_PREVIEW_CONTROL = 6;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_START = 7;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_STOP = 8;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_ZOOM_UP = 9;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_ZOOM_DOWN = 10;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_BRIGHTNESS_UP = 11;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_BRIGHTNESS_DOWN = 12;
inline constexpr UINT8 IPC_SUB_CMD_CAMERA_UI_START = 13;
inline constexpr UINT8 IPC_SUB_CMD_SELF_CAMERA_CAPTURE = 14;
inline constexpr UINT8 IPC_SUB_CMD_ESDCHECK_START = 16;
inline constexpr UINT8 IPC_SUB_CMD_ESDCHECK_STOP = 17;
inline constexpr UINT8 IPC_SUB_CMD_ESDCHECK_ACTION = 18;

inline constexpr UINT32 IPC_CMD_MP3 = 1024;
inline constexpr UINT8 IPC_SUB_CMD_MP3_STATUS = 1;
inline constexpr UINT8 IPC_SUB_CMD_MP3_OFF = 2;
inline constexpr UINT8 IPC_SUB_CMD_MP3_VOLUME = 3;
inline constexpr UINT8 IPC_SUB_CMD_MP3_PAUSE = 4;

// The modem side's database is ready (the application manager starts the library).
inline constexpr UINT32 IPC_CMD_DB = 2048;
inline constexpr UINT8 IPC_SUB_CMD_DB_INIT_DONE = 4;

inline constexpr UINT32 IPC_CMD_CP_STREAM = 0x10000;
inline constexpr UINT8 IPC_SUB_CMD_START_CP_LCD = 1;
inline constexpr UINT8 IPC_SUB_CMD_END_CP_LCD = 2;
inline constexpr UINT8 IPC_SUB_CMD_PRE_START_CP_LCD = 3;
inline constexpr UINT8 IPC_SUB_CMD_AP_LCD = 4;
inline constexpr UINT8 IPC_SUB_CMD_STREAM_SLEEP_START = 5;
inline constexpr UINT8 IPC_SUB_CMD_STREAM_SLEEP_END = 6;
inline constexpr UINT8 IPC_SUB_CMD_STREAM_TOUCH_LED_OFF = 7;
inline constexpr UINT8 IPC_SUB_CMD_STREAM_TOUCH_LED_ON = 8;

inline constexpr UINT32 IPC_CMD_DVB_H = 0x2000;
inline constexpr UINT8 IPC_SUB_CMD_START_TEST = 1;

inline constexpr UINT32 IPC_CMD_TOUCH_KEY = 0x10000000;
inline constexpr UINT8 IPC_SUB_CMD_CLICK = 1;
inline constexpr UINT8 IPC_SUB_CMD_SWEEP = 2;
inline constexpr UINT8 IPC_SUB_CMD_SWEEPNHOLD = 3;
inline constexpr UINT8 IPC_SUB_CMD_SWEEPNPRESS = 4;
inline constexpr UINT8 IPC_SUB_CMD_DOUBLESWEEP = 5;
inline constexpr UINT8 IPC_SUB_CMD_SWEEPRELEASE = 6;
inline constexpr UINT8 IPC_SUB_CMD_LONGPRESS = 7;
inline constexpr UINT8 IPC_SUB_CMD_LONGPRESSRELEASE = 8;

inline constexpr UINT32 IPC_CMD_AP_CONTROL = 0x20000000;
inline constexpr UINT8 IPC_SUB_CMD_LCD_TEST = 1;
inline constexpr UINT8 IPC_SUB_CMD_RESET = 2;
inline constexpr UINT8 IPC_SUB_CMD_PANIC = 3;
inline constexpr UINT8 IPC_SUB_CMD_SLEEP = 4;
inline constexpr UINT8 IPC_SUB_CMD_FORMAT_TFLASH = 5;
inline constexpr UINT8 IPC_SUB_CMD_COUNT_INIT = 6;

inline constexpr UINT32 IPC_CMD_SYNC_CONTROL = 0x40000000;
inline constexpr UINT8 IPC_FILE_SYNC = 1;
inline constexpr UINT8 IPC_FILE_TRANS_DONE = 2;

inline constexpr UINT32 APP_DEFINED_EVENT = 0x80000000;
inline constexpr UINT8 APP_CHANGE_BT_INFO = 1;
inline constexpr UINT8 APP_CHANGE_BT_ALL = 2;
inline constexpr UINT8 APP_CHANGE_LOCK_INFO = 3;
inline constexpr UINT8 APP_FILE_DELETE_INFO = 4;
inline constexpr UINT8 APP_FILE_RENAME_INFO = 5;
inline constexpr UINT8 APP_FILE_COPY_INFO = 6;
inline constexpr UINT8 APP_FILE_MOVE_INFO = 7;
inline constexpr UINT8 APP_FOLDER_CREATE_INFO = 8;
inline constexpr UINT8 APP_FOLDER_DELETE_INFO = 9;

// ---- This side to the modem side ----

inline constexpr UINT32 IPC_SEND_CMD_SYS_CONTROL = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_AP_VER = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_TFLASH = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FORMAT_COMPLETE = 3;
inline constexpr UINT8 IPC_SEND_SUB_REQUEST_KEY_SEND = 4;
inline constexpr UINT8 IPC_SEND_SUB_REQUEST_KEY_SEND_OFF = 5;
inline constexpr UINT8 IPC_SEND_SUB_CMD_USB_SETTINGS_CHANGE = 6;
inline constexpr UINT8 IPC_SEND_SUB_CMD_AP_STATUS = 7;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MIC_REQUEST = 8;
inline constexpr UINT8 IPC_SEND_SUB_CMD_USB_SEL = 9;
inline constexpr UINT8 IPC_SEND_SUB_CMD_USB_DISCONNECT = 10;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESET_REQUEST = 11;
inline constexpr UINT8 IPC_SEND_SUB_REQUEST_SIDEKEY_SEND = 12;
inline constexpr UINT8 IPC_SEND_SUB_REQUEST_SIDEKEY_SEND_OFF = 13;
inline constexpr UINT8 IPC_SEND_SUB_CMD_USB_DB_UPDATE = 14;
inline constexpr UINT8 IPC_SEND_SUB_CMD_APP_INIT_COMPLETED = 15;
inline constexpr UINT8 IPC_SEND_SUB_CMD_AP_EXIT_ACK = 16;
inline constexpr UINT8 IPC_SEND_SUB_CMD_PASSWORD_VALID = 17;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MTP_INIT_COMPLETED = 18;
inline constexpr UINT8 IPC_SEND_SUB_CMD_USB_CHARGE = 19;
inline constexpr UINT8 IPC_SEND_SUB_CMD_BT_SPP_CLOSE = 20;

inline constexpr UINT32 IPC_SEND_CMD_POWER = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SLEEP_REQUEST = 1;

inline constexpr UINT32 IPC_SEND_CMD_FILE = 4;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_LIST = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_THUMBNAIL = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_READ = 3;
inline constexpr UINT8 IPC_SEND_SUB_CMD_CONFIRM = 4;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FILE_DETAILS = 5;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MEMORY_STATUS = 6;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQUEST_PRINT = 7;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQUEST_SEND_VIA = 8;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQUEST_SET_AS = 9;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQUEST_STRING_INPUT = 10;
inline constexpr UINT8 IPC_SEND_SUB_CMD_EXCEPTION = 11;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_SIZE = 12;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_FILE_EXIST = 13;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_ATTRIBUTE = 15;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FOPEN = 16;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FREAD = 17;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FSEEK = 18;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FCLOSE = 19;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_BT_LIST = 20;
inline constexpr UINT8 IPC_SEND_SUB_CMD_DIRECT_FILE_RETURN = 21;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SAVE_CP_FILE = 22;
inline constexpr UINT8 IPC_SEND_SUB_CMD_DELETE_CP_FILE = 23;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SLIDESHOW_CP_FILE = 24;
inline constexpr UINT8 IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE = 25;
inline constexpr UINT8 IPC_SEND_SUB_CMD_CHAGNE_PROTECTION_CP_FILE = 26;
inline constexpr UINT8 IPC_SEND_SUB_CMD_DETAIL_CP_FILE = 27;
inline constexpr UINT8 IPC_SEND_SUB_CMD_BROWSING_CP_FILE = 28;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FOLDER_BT_INFO = 29;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESPONSE_DUPLICATION_CHECK = 30;
inline constexpr UINT8 IPC_SEND_SUB_CMD_PROCESSING_CP_COMMAND = 31;
inline constexpr UINT8 IPC_SEND_SUB_CMD_FILE_STAT_DETAILS = 32;
inline constexpr UINT8 IPC_SEND_SUB_CMD_INPUTSTRING_RENAME_CONFIRM = 33;

inline constexpr UINT32 IPC_SEND_CMD_SMARTCARD = 8;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SD_OPEN = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SD_IO = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SD_CLOSE = 3;

inline constexpr UINT32 IPC_SEND_CMD_AUDIO = 16;
inline constexpr UINT8 IPC_SEND_SUB_CMD_AP_USE_AMP = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQ_AMP_POWER_OFF = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_CHANGE_MIDI_VOL = 3;

inline constexpr UINT32 IPC_SEND_CMD_BLUETOOTH = 32;
inline constexpr UINT8 IPC_SEND_SUB_CMD_AV_AUDIO_PLAY = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQ_ACTIVATE = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQ_CONNECT = 3;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQ_DISCONNECT = 4;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REQ_CANCEL = 5;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RESP_CONFIRM = 6;
inline constexpr UINT8 IPC_SEND_SUB_CMD_REJECT_PAIRING = 7;

inline constexpr UINT32 IPC_SEND_CMD_CAMERA = 64;
inline constexpr UINT8 IPC_SEND_SUB_CMD_RETURN = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_DECODING_RESULT = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SELF_CAMERA_START = 3;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SELF_CAMERA_DATA = 4;
inline constexpr UINT8 IPC_SEND_SUB_CMD_SELF_CAMERA_MEMORY_FULL = 5;

inline constexpr UINT32 IPC_SEND_CMD_MP3 = 128;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MP3_STATUS = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MP3_OFF = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MP3_VOLUME = 3;
inline constexpr UINT8 IPC_SEND_SUB_CMD_MP3_PAUSE_ACK = 4;

inline constexpr UINT32 IPC_SEND_CMD_UI_EVENT = 256;
inline constexpr UINT8 IPC_SEND_SUB_CMD_ALARM_RETURN = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_UI_STATUS = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_AUTO_SWITCH_REQ = 3;

// The acknowledgement of the database-ready report; no payload.
inline constexpr UINT32 IPC_SEND_CMD_DB = 512;
inline constexpr UINT8 IPC_SEND_SUB_CMD_DB_INIT_ACK = 9;

inline constexpr UINT32 IPC_SEND_CMD_CP_STREAM = 1024;
inline constexpr UINT8 IPC_SEND_SUB_CMD_ACK_START_CP_LCD = 1;
inline constexpr UINT8 IPC_SEND_SUB_CMD_ACK_END_CP_LCD = 2;
inline constexpr UINT8 IPC_SEND_SUB_CMD_TOUCH_KEY = 3;
inline constexpr UINT8 IPC_SEND_SUB_CMD_ACK_PRE_START_CP_LCD = 4;
inline constexpr UINT8 IPC_SEND_SUB_CMD_ACK_AP_LCD = 5;

inline constexpr UINT32 IPC_SEND_CMD_VIDEO = 2048;
inline constexpr UINT8 IPC_SEND_SUB_CMD_VIDEO_STATUS = 1;
