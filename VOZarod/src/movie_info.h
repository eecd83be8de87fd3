// A movie file's information without playing it: durations, picture size and which streams it
// has, read by the engine's own parsers. The caller has opened the file through the movie file
// layer (Mov.vfid, Mov.fsize) and passes its handle; each reader runs in the caller's task and
// leaves nothing running behind.

#pragma once

#include "VOZarod/src/vei.h"
#include "VOZarod/src/movie_engine.h"

// Pictures the engine decodes at most: MP4 and AVI 720 x 480 (AVI also no wider than 720,
// unless WMV), ASF 480 x 270.
inline constexpr UINT32 kMp4AviMaxPixels = 345600;
inline constexpr UINT32 kAviMaxWidth = 720;
inline constexpr UINT32 kAsfMaxPixels = 129600;

// MOV_RET_OK, or the reason the file cannot be described (a read error, an unknown or too
// large picture, no key frame, a broken file). `Vid_Type` and `Aud_Type` are 1 for a present
// stream; `Bitrate` is the file's average bit rate in kbit/s.
e_MOVReturnFlag Mp4_get_fileinfo(INT32 fid, MOV_File_INFO_t* finfo);
e_MOVReturnFlag Asf_get_fileinfo(INT32 fid, MOV_File_INFO_t* finfo);
e_MOVReturnFlag Avi_get_fileinfo(INT32 fid, MOV_File_INFO_t* finfo);
