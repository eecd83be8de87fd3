// The MTP function kit: the function driver that owns an MTP device's data (device
// information, device properties, stores, the object tree with its property values and
// references, the object property descriptions), runs its own task "MTPEVENT" that receives
// the host's commands through the transport table and dispatches them to operation handlers,
// and answers the session and store operations itself.
//
// The firmware fills the operation tables' empty slots with its handlers and receives the
// application callbacks. A handler runs in the task with the driver lock held; it reads the
// command from `cmd`, asks NU_MTPF_Check_Session first, and sends exactly one response. Data
// phases go through NU_MTPF_Send_Dataset / NU_MTPF_Get_Dataset or, chunk by chunk, through the
// transport table. Every byte count the kit reports is what arrived, never what the host
// claimed.

#pragma once

#include "platform/mtpkit/nu_usbf_mtp.h"
#include "platform/nucleus/nucleus.h"

typedef char16_t UNICHAR;

// ---- Statuses ------------------------------------------------------------------------------
inline constexpr STATUS NU_MTPF_STATUS_BASE = 0x8800;
inline constexpr STATUS NU_MTPF_MEM_FAIL = NU_MTPF_STATUS_BASE + 1;
inline constexpr STATUS NU_MTPF_INVALID_ARG = NU_MTPF_STATUS_BASE + 2;
inline constexpr STATUS NU_MTPF_INVALID_STORE = NU_MTPF_STATUS_BASE + 9;
inline constexpr STATUS NU_MTPF_INVALID_OBJECT = NU_MTPF_STATUS_BASE + 10;
inline constexpr STATUS NU_MTPF_INVALID_PROP = NU_MTPF_STATUS_BASE + 11;
inline constexpr STATUS NU_MTPF_STORE_FULL = NU_MTPF_STATUS_BASE + 17;

// Bit of the driver's event group that ends the session and the task.
inline constexpr UNSIGNED NU_MTPF_EV_END = 0x4;
// What the task posts to the queue "UMSMTP_QUEUE".
inline constexpr UNSIGNED NU_MTPF_EV_CONN_SUCCESS = 256;
inline constexpr UNSIGNED NU_MTPF_EV_DISCONNECTED = 128;

inline constexpr UNSIGNED NU_MTPF_MEM_SIZE = 0x1500000;   // the pool "MTPMEM"
inline constexpr UNSIGNED NU_MTPF_TASK_STACK = 0x4000;
inline constexpr UINT32 NU_MTPF_DATA_BUFFER = 0x10000;    // datasets both ways
inline constexpr UINT32 NU_MTPF_ERROR_DRAIN = 2048;       // host data read before an error response

// Response codes the kit itself gives.
inline constexpr UINT16 MTP_RESP_OK = 0x2001, MTP_RESP_GENERAL_ERROR = 0x2002,
                        MTP_RESP_SESSION_NOT_OPEN = 0x2003, MTP_RESP_INVALID_TRANSACTION = 0x2004,
                        MTP_RESP_NOT_SUPPORTED = 0x2005, MTP_RESP_PARAM_NOT_SUPPORTED = 0x2006,
                        MTP_RESP_INVALID_STORAGE = 0x2008, MTP_RESP_INVALID_HANDLE = 0x2009,
                        MTP_RESP_STORE_READ_ONLY = 0x200E, MTP_RESP_DEVICE_BUSY = 0x2019,
                        MTP_RESP_INVALID_PARAMETER = 0x201D,
                        MTP_RESP_SESSION_ALREADY_OPEN = 0x201E;

// Object format codes.
inline constexpr UINT16 MTP_FMT_UNDEFINED = 0x3000, MTP_FMT_ASSOCIATION = 0x3001,
                        MTP_FMT_TEXT = 0x3004, MTP_FMT_HTML = 0x3005, MTP_FMT_WAV = 0x3008,
                        MTP_FMT_MP3 = 0x3009, MTP_FMT_ASF = 0x300C, MTP_FMT_EXIF_JPEG = 0x3801,
                        MTP_FMT_BMP = 0x3804, MTP_FMT_GIF = 0x3807, MTP_FMT_M4A = 0xB215,
                        MTP_FMT_UNDEFINED_FIRMWARE = 0xB802, MTP_FMT_WMA = 0xB901,
                        MTP_FMT_OGG = 0xB902, MTP_FMT_WMV = 0xB981,
                        MTP_FMT_ABSTRACT_AUDIO_ALBUM = 0xBA03,
                        MTP_FMT_ABSTRACT_VIDEO_ALBUM = 0xBA04,
                        MTP_FMT_ABSTRACT_AV_PLAYLIST = 0xBA05;
// The format that stands for every format (a description all formats share).
inline constexpr UINT16 MTP_FMT_ALL = 0xFFFF;

// Object property codes.
inline constexpr UINT16 MTP_PROP_STORAGE_ID = 0xDC01, MTP_PROP_OBJECT_FORMAT = 0xDC02,
                        MTP_PROP_PROTECTION_STATUS = 0xDC03, MTP_PROP_OBJECT_SIZE = 0xDC04,
                        MTP_PROP_ASSOCIATION_TYPE = 0xDC05, MTP_PROP_ASSOCIATION_DESC = 0xDC06,
                        MTP_PROP_OBJECT_FILE_NAME = 0xDC07, MTP_PROP_DATE_CREATED = 0xDC08,
                        MTP_PROP_DATE_MODIFIED = 0xDC09, MTP_PROP_KEYWORDS = 0xDC0A,
                        MTP_PROP_PARENT_OBJECT = 0xDC0B, MTP_PROP_PERSISTENT_UID = 0xDC41,
                        MTP_PROP_NAME = 0xDC44, MTP_PROP_ARTIST = 0xDC46,
                        MTP_PROP_DESCRIPTION = 0xDC48, MTP_PROP_URL_REFERENCE = 0xDC49,
                        MTP_PROP_NON_CONSUMABLE = 0xDC4F, MTP_PROP_SAMPLE_FORMAT = 0xDC81,
                        MTP_PROP_SAMPLE_SIZE = 0xDC82, MTP_PROP_SAMPLE_HEIGHT = 0xDC83,
                        MTP_PROP_SAMPLE_WIDTH = 0xDC84, MTP_PROP_SAMPLE_DATA = 0xDC86,
                        MTP_PROP_WIDTH = 0xDC87, MTP_PROP_HEIGHT = 0xDC88,
                        MTP_PROP_DURATION = 0xDC89, MTP_PROP_RATING = 0xDC8A,
                        MTP_PROP_TRACK = 0xDC8B, MTP_PROP_GENRE = 0xDC8C,
                        MTP_PROP_USE_COUNT = 0xDC91, MTP_PROP_LAST_ACCESSED = 0xDC93,
                        MTP_PROP_PARENTAL_RATING = 0xDC94, MTP_PROP_COMPOSER = 0xDC96,
                        MTP_PROP_ALBUM_NAME = 0xDC9A, MTP_PROP_ALBUM_ARTIST = 0xDC9B,
                        MTP_PROP_TOTAL_BIT_RATE = 0xDE91, MTP_PROP_SAMPLE_RATE = 0xDE93,
                        MTP_PROP_NUMBER_OF_CHANNELS = 0xDE94, MTP_PROP_SCAN_TYPE = 0xDE97,
                        MTP_PROP_AUDIO_WAVE_CODEC = 0xDE99, MTP_PROP_AUDIO_BIT_RATE = 0xDE9A,
                        MTP_PROP_VIDEO_FOURCC_CODEC = 0xDE9B, MTP_PROP_VIDEO_BIT_RATE = 0xDE9C,
                        MTP_PROP_FRAMES_PER_KSEC = 0xDE9D, MTP_PROP_KEY_FRAME_DISTANCE = 0xDE9E,
                        MTP_PROP_ENCODING_QUALITY = 0xDEA0, MTP_PROP_ENCODING_PROFILE = 0xDEA1;

// Device property codes.
inline constexpr UINT16 MTP_DPROP_BATTERY_LEVEL = 0x5001, MTP_DPROP_SYNC_PARTNER = 0xD401,
                        MTP_DPROP_FRIENDLY_NAME = 0xD402;

// MTP data type codes.
inline constexpr UINT16 MTP_TYPE_UINT8 = 0x0002, MTP_TYPE_UINT16 = 0x0004,
                        MTP_TYPE_UINT32 = 0x0006, MTP_TYPE_UINT64 = 0x0008,
                        MTP_TYPE_UINT128 = 0x000A, MTP_TYPE_AUINT8 = 0x4002,
                        MTP_TYPE_AUINT16 = 0x4004, MTP_TYPE_STR = 0xFFFF;
// Property description forms.
inline constexpr UINT8 MTP_FORM_NONE = 0, MTP_FORM_RANGE = 1, MTP_FORM_ENUM = 2,
                       MTP_FORM_DATE_TIME = 3, MTP_FORM_REG_EXP = 5, MTP_FORM_BYTE_ARRAY = 6,
                       MTP_FORM_LONG_STRING = 0xFF;

struct NU_MTPF_DRVR;

// A text as MTP counts it: characters including the terminating 0 (0 for an empty text).
struct NU_MTPF_STR {
  UINT8 num_chars;
  UNICHAR* str;  // num_chars units from the kit's pool, or null
};

// An integer of up to 128 bits, a text, or an array of bytes or 16-bit units.
struct NU_MTPF_VALUE {
  UINT64 lo, hi;
  NU_MTPF_STR str;
  UINT8* array;          // AUINT8 / AUINT16 content
  UINT32 array_count;    // elements
};

struct NU_MTPF_PROP_VAL {
  UINT16 prop_code;
  UINT16 data_type;
  BOOLEAN set;
  NU_MTPF_VALUE value;
};

struct NU_MTPF_REF {
  UINT32 count;
  UINT32* handles;
};

struct NU_MTPF_OBJ {
  UINT32 handle;
  UINT32 storage_id;
  UINT16 format;
  UINT16 protection;
  UINT64 size;               // ObjectInfo carries it cut to 32 bits
  UINT16 thumb_format;
  UINT32 thumb_size, thumb_width, thumb_height;
  UINT32 image_width, image_height, image_depth;
  UINT32 parent_handle;
  UINT16 assoc_type;
  UINT32 assoc_desc;
  UINT32 seq_num;
  NU_MTPF_STR file_name, cap_date, mod_date, keywords;
  NU_MTPF_OBJ* parent;
  NU_MTPF_OBJ* first_child;
  NU_MTPF_OBJ* last_child;
  NU_MTPF_OBJ* next_sibling;
  NU_MTPF_OBJ* prev_sibling;
  NU_MTPF_PROP_VAL* props;   // in the order of the format's descriptions
  UINT16 num_props;
  BOOLEAN built;             // values filled on demand once
  NU_MTPF_REF p_ref;
  UINT32 ref_handle;         // the object whose references hold this one, or 0
};

struct NU_MTPF_STORE {
  UINT32 id;
  UINT16 storage_type, fs_type, access;
  UINT64 capacity, free_space;
  UINT32 free_objects;       // 0xFFFFFFFF: not counted
  NU_MTPF_STR desc, label;
  NU_MTPF_OBJ root;          // handle 0: the store's top level hangs below it
  NU_MTPF_STORE* next;
};

// An object property description (format 0xFFFF: every format), or a device property.
struct NU_MTPF_PROP_DESC {
  UINT16 format;
  UINT16 prop_code;
  UINT16 data_type;
  UINT8 get_set;             // 0 get, 1 get/set
  UINT32 group;
  UINT8 form_flag;
  NU_MTPF_VALUE def;
  NU_MTPF_VALUE curr;        // device properties
  UINT64 min, max, step;
  NU_MTPF_VALUE* enums;
  UINT16 num_enums, cap_enums;
  NU_MTPF_STR form_str;      // date-time, regular expression
  UINT8* long_str;           // long-string form: its bytes of UTF-16 text
  UINT32 long_str_max;
  UINT32 config;             // interdependent descriptions: configuration number, else 0
  NU_MTPF_PROP_DESC* next;
};

typedef STATUS (*NU_MTPF_OP_HANDLER)(NU_MTPF_DRVR* drvr);

// The firmware's callbacks, in slot order; each gets the table's context first.
struct NU_MTPF_APP_CALLBACK_TABLE {
  VOID* context;
  STATUS (*Connect)(VOID* ctx);
  STATUS (*Disconnect)(VOID* ctx);
  STATUS (*Open_Session)(VOID* ctx, UINT32 session_ID);
  STATUS (*Close_Session)(VOID* ctx, UINT32 session_ID);
  STATUS (*Device_Reset)(VOID* ctx);
  STATUS (*Self_Test)(VOID* ctx, UINT16 test_type);
  STATUS (*Power_Down)(VOID* ctx);
  STATUS (*Get_Obj_Data)(VOID* ctx, UINT32 storage_ID, UINT32 obj_hndl, UINT32 obj_size,
                         UINT32* actual_size);
  STATUS (*Get_Thumb_Data)(VOID* ctx, UINT32 storage_ID, UINT32 obj_hndl, UINT32 obj_size,
                           UINT8* p_obj_data, UINT32* actual_size);
  STATUS (*Get_Partial_Obj)(VOID* ctx, UINT32 storage_ID, UINT32 object_handle,
                            UINT32 offset_bytes, UINT32 xfer_bytes, UINT8* p_object,
                            UINT32 buffer_size);
  STATUS (*New_Object_Added)(VOID* ctx, UINT32 storage_ID, UINT32 object_handle);
  STATUS (*Set_Obj_Data)(VOID* ctx, UINT32 storage_ID, UINT32 obj_hndl, UINT32 obj_size,
                         UINT32 obj_data_size);
  STATUS (*Media_Access_Cmplt)(VOID* ctx);
  STATUS (*Delete_Object)(VOID* ctx, UINT32 storage_ID, UINT32 object_handle);
  STATUS (*Move_Object)(VOID* ctx, UINT32 storage_ID, UINT32 obj_handle, UINT32 new_parent);
  STATUS (*Copy_Object)(VOID* ctx, UINT32 obj_handle, UINT32 new_obj_handle,
                        UINT32 new_storage_ID, UINT32 new_parent);
  STATUS (*Initiate_Capture)(VOID* ctx, UINT32 storage_ID, UINT16 format_code, UINT32 trans_ID);
  STATUS (*Open_Capture_Start)(VOID* ctx, UINT32 storage_ID, UINT16 obj_format, UINT32 ID);
  STATUS (*Open_Capture_Stop)(VOID* ctx, UINT32 ID);
  STATUS (*Storage_Format)(VOID* ctx, UINT32 storage_ID, UINT16 fs_format);
  STATUS (*Set_Protection)(VOID* ctx, UINT32 storage_ID, UINT32 object_handle,
                           UINT16 protection);
  STATUS (*Set_Dev_Prop_Value)(VOID* ctx, UINT16 prop_code, VOID* p_value, UINT32 size);
  STATUS (*Reset_Dev_Prop_Value)(VOID* ctx, UINT16 prop_code);
  // A rename gives the object's old folder path, old full path and old name.
  STATUS (*Set_Obj_Prop_Value)(VOID* ctx, UINT32 obj_handle, UINT16 prop_code, VOID* p_value,
                               UINT32 size, UNICHAR* old_location, UNICHAR* old_filepath,
                               UNICHAR* old_fileName);
  STATUS (*Set_Obj_Ref)(VOID* ctx, UINT32 obj_handle);
  STATUS (*Unhandled)(VOID* ctx, STATUS err_status);
};

struct NU_MTPF_TRANSPORT {
  VOID* port;
  STATUS (*Init)(VOID* port, NU_EVENT_GROUP* events, UNSIGNED abort_bits);
  STATUS (*Deinit)(VOID* port);
  STATUS (*Send_Data)(VOID* port, const UINT8* chunk, UINT32 length, UINT64 total, UINT8 type);
  STATUS (*Get_Data)(VOID* port, UINT8* buffer, UINT32 length, UINT32* actual, BOOLEAN* ended);
  STATUS (*Send_Response)(VOID* port, UINT16 code, UINT32 transaction, const UINT32* params,
                          UINT8 num_params);
  STATUS (*Send_Event)(VOID* port, UINT16 code, UINT32 transaction, const UINT32* params,
                       UINT8 num_params);
  STATUS (*Cancel_Xfer)(VOID* port);
};

// The command being handled.
struct NU_MTPF_CMD {
  UINT16 code;
  UINT32 transaction;
  UINT32 params[5];
  UINT8 num_params;
};

inline constexpr UINT16 NU_MTPF_PTP_FIRST = 0x1001, NU_MTPF_PTP_LAST = 0x101E;
inline constexpr UINT16 NU_MTPF_MTP_FIRST = 0x9801, NU_MTPF_MTP_LAST = 0x9813;
inline constexpr UINT16 NU_MTPF_EXT_FIRST = 0x9201, NU_MTPF_EXT_LAST = 0x9202;

struct NU_MTPF_DRVR {
  const CHAR* name;
  NU_MEMORY_POOL pool;              // "MTPMEM"
  NU_EVENT_GROUP event_group;
  NU_SEMAPHORE lock;
  NU_TASK task;                     // "MTPEVENT"
  VOID* task_stack;
  NU_MTPF_APP_CALLBACK_TABLE* app;
  NU_MTPF_TRANSPORT* tsp;

  NU_MTPF_OP_HANDLER ptp_ops[NU_MTPF_PTP_LAST - NU_MTPF_PTP_FIRST + 1];
  NU_MTPF_OP_HANDLER mtp_ops[NU_MTPF_MTP_LAST - NU_MTPF_MTP_FIRST + 1];
  NU_MTPF_OP_HANDLER ext_ops[NU_MTPF_EXT_LAST - NU_MTPF_EXT_FIRST + 1];

  // Device information.
  NU_MTPF_STR manufacturer, model, serial, version, vendor_ext;
  UINT32 vendor_ext_id;
  UINT16 vendor_ext_version;
  UINT16 functional_mode;
  NU_MTPF_PROP_DESC* dev_props;
  NU_MTPF_PROP_DESC* obj_props;     // object property descriptions, in the order added
  NU_MTPF_PROP_DESC* intrd_props;   // interdependent descriptions
  NU_MTPF_STORE* stores;

  // Handles come from the counter alone: none is reused within a session.
  UINT32 next_handle;
  UINT32 num_objects;

  // The pending SendObjectInfo's object, for SendObject.
  UINT32 send_obj_handle;
  UINT32 send_obj_store;

  // Session.
  UINT32 session_id;                // 0: no session
  UINT32 last_transaction;
  NU_MTPF_CMD cmd;
  BOOLEAN data_taken;               // the host's data phase of the command has been read
  BOOLEAN responded;
  UINT8* data_buf;                  // NU_MTPF_DATA_BUFFER bytes
  UINT32 data_len;
  UINT8 cmd_buf[512];
  BOOLEAN deleting;
};

// ---- Life ----------------------------------------------------------------------------------
STATUS NU_MTPF_Create(NU_MTPF_DRVR* drvr, const CHAR* name, VOID* memory,
                      NU_MTPF_APP_CALLBACK_TABLE* app, NU_MTPF_TRANSPORT* tsp);
STATUS NU_MTPF_Delete(NU_MTPF_DRVR* drvr);

// ---- For handlers --------------------------------------------------------------------------
// 0 when a session is open and the transaction is new; else the kit has answered with
// SessionNotOpen or InvalidTransactionID and that code is returned.
UINT16 NU_MTPF_Check_Session(NU_MTPF_DRVR* drvr);
// The response; an error response first reads what the host sends of a data phase the command
// has (up to NU_MTPF_ERROR_DRAIN bytes).
STATUS NU_MTPF_Send_Response(NU_MTPF_DRVR* drvr, UINT16 code, const UINT32* params,
                             UINT8 num_params);
// A whole dataset as the data phase (length 0: an empty data phase).
STATUS NU_MTPF_Send_Dataset(NU_MTPF_DRVR* drvr, const UINT8* data, UINT32 length);
// The usual end of an operation that answers with data: the dataset, then OK. When the data
// phase fails its status is returned and no response follows.
STATUS NU_MTPF_Send_Dataset_OK(NU_MTPF_DRVR* drvr, const UINT8* data, UINT32 length);
// The host's data phase into `buffer`: its payload, at most `size` bytes kept (the rest read and
// dropped); `*received` the bytes kept. A container that is not this transaction's data gives
// NU_MTPF_INVALID_ARG.
STATUS NU_MTPF_Get_Dataset(NU_MTPF_DRVR* drvr, UINT8* buffer, UINT32 size, UINT32* received);
STATUS NU_MTPF_Send_Event(NU_MTPF_DRVR* drvr, UINT16 code, const UINT32* params,
                          UINT8 num_params);
// True when the operation carries a data phase from the host.
BOOLEAN NU_MTPF_Has_Host_Data(UINT16 code);

// ---- Device --------------------------------------------------------------------------------
STATUS NU_MTPF_Dev_Set_Manuf(NU_MTPF_DRVR* drvr, const UNICHAR* text);
STATUS NU_MTPF_Dev_Set_Model(NU_MTPF_DRVR* drvr, const UNICHAR* text);
STATUS NU_MTPF_Dev_Set_Serial(NU_MTPF_DRVR* drvr, const UNICHAR* text);
STATUS NU_MTPF_Dev_Set_Version(NU_MTPF_DRVR* drvr, const UNICHAR* text);
STATUS NU_MTPF_Dev_Set_Vender_Ext(NU_MTPF_DRVR* drvr, const UNICHAR* text);

// ---- Properties ----------------------------------------------------------------------------
STATUS NU_MTPF_PROP_Dev_Add_New(NU_MTPF_DRVR* drvr, UINT16 prop_code, UINT16 data_type,
                                UINT8 get_set, UINT8 form_flag);
STATUS NU_MTPF_PROP_Dev_Set_Curr_Int(NU_MTPF_DRVR* drvr, UINT16 prop_code, const VOID* value);
STATUS NU_MTPF_PROP_Dev_Set_Curr_Str(NU_MTPF_DRVR* drvr, UINT16 prop_code, const UNICHAR* text);
// An object property description of a format (0xFFFF: all formats) with the data type, access,
// group and form the kit's table gives the code; codes outside its accepted ranges are refused.
STATUS NU_MTPF_PROP_Obj_Add_New(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code);
// Format 0 names a device property.
STATUS NU_MTPF_PROP_Set_Def_Int(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                const VOID* value);
STATUS NU_MTPF_PROP_Set_Def_String(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                   const UNICHAR* text);
STATUS NU_MTPF_PROP_Set_Range_Int(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                  const VOID* min, const VOID* max, const VOID* step);
STATUS NU_MTPF_PROP_Add_Supp_Value_Int(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                       const VOID* value, UINT16 index);
STATUS NU_MTPF_PROP_Add_Supp_Value_Str(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                       const UNICHAR* text, UINT16 index);
STATUS NU_MTPF_PROP_Obj_Set_Date_Time(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                      const UNICHAR* text);
STATUS NU_MTPF_PROP_Obj_Set_Reg_Exp(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                    const UNICHAR* pattern);
STATUS NU_MTPF_PROP_Obj_Set_Long_Str(NU_MTPF_DRVR* drvr, UINT16 format, UINT16 prop_code,
                                     const VOID* text, UINT32 max_bytes);
STATUS NU_MTPF_INTRD_Add_New(NU_MTPF_DRVR* drvr, UINT16 format, UINT32 config, UINT16 prop_code);
STATUS NU_MTPF_INTRD_Add_Sup_Value_Int(NU_MTPF_DRVR* drvr, UINT16 format, UINT32 config,
                                       UINT16 prop_code, const VOID* value, UINT16 index);
// Lookups: the description of a format's property (or of every format), a device property.
NU_MTPF_PROP_DESC* NU_MTPF_PROP_Find_Obj_Desc(NU_MTPF_DRVR* drvr, UINT16 format,
                                              UINT16 prop_code);
NU_MTPF_PROP_DESC* NU_MTPF_PROP_Find_Dev(NU_MTPF_DRVR* drvr, UINT16 prop_code);
// The data type, access, group and form the kit gives an accepted code; false for others.
BOOLEAN NU_MTPF_PROP_Code_Info(UINT16 prop_code, UINT16* data_type, UINT8* get_set,
                               UINT32* group, UINT8* form_flag);

// ---- Stores --------------------------------------------------------------------------------
STATUS NU_MTPF_Store_Add_New(NU_MTPF_DRVR* drvr, UINT32 id, UINT16 storage_type, UINT16 fs_type,
                             UINT16 access);
STATUS NU_MTPF_Store_Set_Capacity(NU_MTPF_DRVR* drvr, UINT32 id, UINT32 high, UINT32 low);
STATUS NU_MTPF_Store_Set_FreeSpace(NU_MTPF_DRVR* drvr, UINT32 id, UINT32 free_objects,
                                   UINT32 high, UINT32 low);
STATUS NU_MTPF_Store_Set_Desc(NU_MTPF_DRVR* drvr, UINT32 id, const UNICHAR* text);
STATUS NU_MTPF_Store_Set_Label(NU_MTPF_DRVR* drvr, UINT32 id, const UNICHAR* text);
NU_MTPF_STORE* NU_MTPF_Store_Find(NU_MTPF_DRVR* drvr, UINT32 id);

// ---- Objects -------------------------------------------------------------------------------
// Parent 0 or 0xFFFFFFFF: the store's top level. A store whose free-object count is 0 refuses.
STATUS NU_MTPF_Obj_Add_New(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 parent, UINT16 format,
                           UINT64 size, UINT32* handle);
// Removes the object and everything below it; handles go back to the free list.
STATUS NU_MTPF_Obj_Delete(NU_MTPF_DRVR* drvr, UINT32 handle);
NU_MTPF_OBJ* NU_MTPF_Obj_Find(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle);
// Across all stores.
NU_MTPF_OBJ* NU_MTPF_Obj_Find_Global(NU_MTPF_DRVR* drvr, UINT32 handle);
// The tree in the kit's order (depth first, children in the order added): the next object
// after `obj` below `top` (null: the first), or null at the end.
NU_MTPF_OBJ* NU_MTPF_Obj_Next(NU_MTPF_OBJ* top, NU_MTPF_OBJ* obj);
STATUS NU_MTPF_Obj_Set_File_Name(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                 const UNICHAR* name);
STATUS NU_MTPF_Obj_Set_Cap_Date(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                const UNICHAR* date);
STATUS NU_MTPF_Obj_Set_Mod_Date(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                const UNICHAR* date);
STATUS NU_MTPF_Obj_Set_Keywords(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                const UNICHAR* text);
STATUS NU_MTPF_Obj_Set_Thumb(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle, UINT16 format,
                             UINT32 size);
STATUS NU_MTPF_Obj_Set_thumb_Image(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle, UINT32 width,
                                   UINT32 height);
STATUS NU_MTPF_Obj_Set_Image(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle, UINT32 width,
                             UINT32 height, UINT32 depth);
STATUS NU_MTPF_Obj_Set_Assoc(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle, UINT16 type,
                             UINT32 desc);
STATUS NU_MTPF_Obj_Set_Protection(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                  UINT16 protection);
// One empty value per object property description of the object's format, in their order.
STATUS NU_MTPF_Obj_Build_Supp_Prop(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle);
STATUS NU_MTPF_Obj_Set_PropVal_Int(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                   UINT16 prop_code, const VOID* value);
STATUS NU_MTPF_Obj_Set_PropVal_Str(NU_MTPF_DRVR* drvr, UINT32 store, UINT32 handle,
                                   UINT16 prop_code, const UNICHAR* text);
NU_MTPF_PROP_VAL* NU_MTPF_Obj_Get_PropVal(NU_MTPF_OBJ* obj, UINT16 prop_code);
// References: the handles replace the object's list; each referenced object's ref_handle
// names it.
STATUS NU_MTPF_Obj_Set_Refs(NU_MTPF_DRVR* drvr, UINT32 handle, const UINT32* handles,
                            UINT32 count);
// The object whose file name (ObjectFileName value, else the name) equals `name`, or null.
NU_MTPF_OBJ* MTP_FUN_OBJ_Find_Global_byFileName(NU_MTPF_DRVR* drvr, const UNICHAR* name);

// Texts: a copy in the kit's pool (at most 254 characters kept).
STATUS NU_MTPF_Str_Set(NU_MTPF_DRVR* drvr, NU_MTPF_STR* s, const UNICHAR* text);
VOID NU_MTPF_Str_Free(NU_MTPF_STR* s);
