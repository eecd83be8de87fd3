// The camcorder's recording interface.

#include "BRISVEL/camera/Cam_Interface.h"

#include "VOZarod/src/vei.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr UINT32 kLeastFree = 2000000;  // a recording never starts with less on its drive
constexpr UINT32 kNameChars = 260;

INT32 cam_State = 1;

const char* Narrow(const UNICHAR* path) {
  static char text[kNameChars * 3];
  return UCS2toUTF8(text, sizeof text, path);
}

STATUS Post(UINT32 word) {
  return NU_Send_To_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, NU_SUSPEND);
}

// Stop, pause and resume: refused only as a repeat of themselves.
INT32 Command(UINT32 word, const char* name) {
  if (cam_State == static_cast<INT32>(word)) {
    DBG_LINE(KCAM, "[Err] %s overlap", name);
    return -1;
  }
  const STATUS s = Post(word);
  if (s != NU_SUCCESS) {
    DBG_LINE(KERROR, "[Err] %s Command for Camcorder is NOT set to Camcorder Interface", name);
    ASSERT(FALSE);
    return s;
  }
  cam_State = static_cast<INT32>(word);
  return 0;
}

}  // namespace

MCameraObserver* CamUIPtr = nullptr;

INT32 Cam_Start(const UNICHAR* path, UINT32 videoType, UINT32 audioType, MCameraObserver* observer) {
  if (!serial_start) {
    if (observer == nullptr) {
      DBG_LINE(KERROR, "[Err] UIPtr NULL");
      ASSERT(FALSE);
    }
    if (cam_State == 0) {
      DBG_LINE(KERROR, "[Err] Cam_Start overlap");
      ASSERT(FALSE);
      return -1;
    }
  }
  if (path == nullptr || path[0] == 0) {
    DBG_LINE(KERROR, "[Err] file name null");
    ASSERT(FALSE);
    return -1;
  }
  if (videoType > 1 || audioType > 1) {
    DBG_LINE(KERROR, "[Err] videoType: %u,  audioType: %u", videoType, audioType);
    ASSERT(FALSE);
    return -1;
  }
  Mov.VideoType = videoType;
  Mov.AudioType = audioType;
  UINT32 n = 0;
  for (; n + 1 < kNameChars && path[n] != 0; ++n) Mov.FName[n] = path[n];
  Mov.FName[n] = 0;
  CamUIPtr = observer;

  const UNICHAR drive = path[0] == u'/' ? path[1] : 0;
  if (drive != u'a' && drive != u'b') {
    DBG_LINE(KERROR, "[Err] file name error=%s (Line:%d)", Narrow(path), __LINE__);
    ASSERT(FALSE);
    return -1;
  }
  const UINT32 free = drive == u'a' ? GetFreeMemSize() : GetFreeMemSize_MMC();
  if (free < kLeastFree) {
    DBG_LINE(KERROR, "[Err] Memory Full");
    return -11;
  }
  const STATUS s = Post(0);
  if (s != NU_SUCCESS) {
    DBG_LINE(KERROR, "[Err] Cam_Start Command for Camcorder is NOT set to Camcorder Interface");
    ASSERT(FALSE);
    return s;
  }
  DBG_LINE(KCAM, "===== Cam_Start -- videoType: %u, audioType: %u, name: (%s)", videoType, audioType,
           Narrow(Mov.FName));
  cam_State = 0;
  return 0;
}

INT32 Cam_Stop() {
  const INT32 r = Command(1, "Cam_Stop");
  if (r == 0) DBG_LINE(KCAM, "===== Cam_Stop :: Time(%d)", static_cast<int>(NU_Retrieve_Clock()));
  return r;
}

INT32 Cam_Pause() { return Command(2, "Cam_Pause"); }
INT32 Cam_Resume() { return Command(3, "Cam_Resume"); }

INT32 Cam_State() { return cam_State; }
void Cam_ResetState() { cam_State = 1; }
