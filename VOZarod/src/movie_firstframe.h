// A movie's first picture without playing it (the thumbnail into Mov.AddrFrameBuf, or the still
// shown before the play): the caller has opened the file through the movie file layer and
// passes its handle. MOV_RET_OK also when the file has no key frame to show; otherwise the
// reason (unknown or unsupported format, a sound-only file, a read error, a broken file).

#pragma once

#include "VOZarod/src/movie_engine.h"

e_MOVReturnFlag get_mp4FirstFrame(INT32 fid, BOOL isThumbnail);
e_MOVReturnFlag get_AVIFirstFrame(INT32 fid, BOOL isThumbnail);
e_MOVReturnFlag get_asfFirstFrame(INT32 fid, BOOL isThumbnail);
