// The movie file layer: one way for the parsers, play managers and information readers to
// read a movie file, whether it lies on this processor's drives (one file object and position
// per stream, so the audio, video and text pumps read independently) or on the modem side (one
// handle shared by every stream, read through the remote-file caches). Also the container
// detector and the free-space queries of the drives.

#pragma once

#include "base/file_type.h"
#include "VOZarod/src/movie_engine.h"
#include "base/types.h"

// Stream slots of a local file.
inline constexpr UINT32 MOVF_AUDIO = 1;
inline constexpr UINT32 MOVF_VIDEO = 2;
inline constexpr UINT32 MOVF_AUDIO_VIDEO = 3;
inline constexpr UINT32 MOVF_TEXT = 16;

// Forgets every handle (without closing) and goes back to a local file, out of header mode.
int MOVF_init();
void MOVF_setHeaderMode();
// Out of header mode; for a modem-side file the caches then take the header's streams.
void MOVF_resetHeaderMode();

// The stream slot's handle, or -1 (an unknown slot, a slot already open, an open that failed).
INT32 MOVF_open(const UNICHAR* path, UINT32 flags, BOOL isAPFile, UINT32 fileSize, FILE_TYPE fileType,
                UINT32 streamType);
INT32 MOVF_getFileSize(INT32 handle, UINT32 fileSize);
// 0 when the position reached is `offset`, else that position, or -1.
INT32 MOVF_seek(INT32 handle, INT32 offset, INT32 whence, BOOL FastMove, UINT32 streamType);
// `count` when all of it was read, else -1.
INT32 MOVF_read(INT32 handle, void* buffer, UINT32 count, BOOL FastMove, UINT32 streamType);
UINT32 MOVF_getCurPosition();
// 0 for handle -1 and a closed file; -1 for a handle that matches nothing.
INT32 MOVF_close(INT32 handle);

// What the first bytes say: MP4_FILE, ASF_FILE, AVI_FILE or UNRECOGNIZED_FILE.
FILE_FORMAT get_container_info(INT32 handle);
BOOL asf_check_header(INT32 handle);
BOOL mp4_check_header(INT32 handle);
BOOL avi_check_header(INT32 handle);
// The same judgement on bytes already read: the first `size` bytes of a file.
FILE_FORMAT ContainerOfHead(const UINT8* head, UINT32 size);

// Free bytes of "/a/" (less the reserve) and of the card "/b/"; 0 when the drive cannot be
// asked. A count beyond 32 bits reads as 0xFFFFFFFF.
UINT32 GetFreeMemSize();
UINT32 GetFreeMemSize_MMC();
UINT32 GetReservedMemSize();
