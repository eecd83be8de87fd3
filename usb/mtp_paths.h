// The MTP personality's path and name helpers: an object of the kit's tree becomes a path
// below its store's media folder ("/a/Media player/" or "/b/Media player/"), a path becomes
// an object identifier, a file name gives its extension and its object format, and a FAT time
// becomes an MTP date.
//
// The PC names objects: a name holding "/" or "\", or being "." or "..", and a path longer
// than MTP_PATH_CHARS characters give no path at all, so nothing a callback does with it can
// reach outside the two media folders.

#pragma once

#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

inline constexpr UINT32 MTP_PATH_CHARS = 258;        // characters, without the terminator
inline constexpr UINT32 MTP_PATH_BUFFER = 516 / 2;    // the callers' wide buffers, in characters
inline constexpr UINT32 NU_USB_Store1_ID = 0x00010001;
inline constexpr UINT32 NU_USB_Store2_ID = 0x00020001;

// The function driver of the running session (null between sessions).
extern NU_MTPF_DRVR* NU_USB_MTP_Driver;

// The object's full path (IsAddFileName 1) or its folder path ending in "/" (0), into a
// buffer of MTP_PATH_BUFFER + 1 characters. A name of more than 75 characters is taken whole
// where the drive holds it so (copied in by mass storage), else in the shortened form the
// object's new file or folder gets. NU_FALSE, with an empty buffer, when a name on
// the way is not a plain name, the store has no media folder, or the path would be too long.
BOOLEAN MTP_Get_FullFilePath(NU_MTPF_OBJ* ps_obj, UNICHAR* FilePath, UINT8 IsAddFileName);
// The characters after the last "." when there are at most 10 of them; resStr is cleared by
// the caller, no terminator is written.
VOID MTP_Get_Ext_From_FileName(const UNICHAR* srcStr, UNICHAR* resStr);
// The object's ObjectFileName value into a cleared buffer of MTP_PATH_BUFFER characters;
// NU_FALSE when the object has none.
BOOLEAN MTP_Get_Obj_FileName(NU_MTPF_OBJ* ps_obj, UNICHAR* TitleStr);
// A playlist object's name in the library: its file name without the ".pla" the file is
// stored with ("Road trip.pla" is the playlist "Road trip"); `out` holds the name's length
// plus one.
VOID MTP_Get_Playlist_Name(const UNICHAR* file_name, UNICHAR* out);
// The 16-byte identifier of a path: its UTF-16LE bytes added up as pairs of 64-bit numbers.
VOID MTP_vHashWCStrToGUID(const UNICHAR* pString, UINT8* pGUID);
// 1 for the formats the media library holds (their identifier comes from the library).
UINT8 MTP_Is_Inserted_InDB(UINT16 format);
// The song formats: MP3, WMA, WAV, Ogg and M4A (the code Windows and libmtp give MPEG-4
// audio).
inline bool MTP_Is_Song_Format(UINT16 f) {
  return f == MTP_FMT_MP3 || f == MTP_FMT_WMA || f == MTP_FMT_WAV || f == MTP_FMT_OGG ||
         f == MTP_FMT_M4A;
}
// Clears the spaces of an MTP string's characters (count byte first) as the PC's texts carry
// them, up to the first character whose low byte is 0.
UINT8* MTP_DEMO_To_Unicode_String(UINT8* p_str);
// The object format a file of the media folders is shown with; 0 for a file left out.
UINT16 MTP_DEMO_INIT_Get_FRMTC_For_FileName(const UNICHAR* name, const UNICHAR* folder_path);
// The FAT packed time as an MTP date-time in local time, "YYYYMMDDThhmmss.0"; the buffer
// holds at least 25 characters.
VOID MTP_DEMO_INIT_Date2String(UINT32 packed, UNICHAR* out);

// A JPEG's, GIF's or BMP's width and height from its header; false when the file says none.
BOOLEAN MTP_Get_Picture_Size(const UNICHAR* path, UINT16 format, UINT32* width, UINT32* height);
