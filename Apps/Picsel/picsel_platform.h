// The document-viewer kit's platform layer: the `Alien...` callbacks the kit makes, answered
// from fixed values or forwarded to the kit host (`PicselAgent`), and the kit's files read
// through the phone's file system. They run only inside the host's calls into the kit.

#pragma once

#include "base/types.h"
#include "platform/dockit/picsel.h"

// The file system's origin of a kit seek origin, or -1 for a value that is none of the three.
INT32 PicselSeekWhence(int aOrigin);
// How many kit files are open now.
int PicselOpenFiles();
