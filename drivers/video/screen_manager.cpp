// The screen manager: owner, effects and the blit of every frame the system draws.

#include "drivers/video/screen_manager.h"

#include <cstring>

#include "base/init_order.h"
#include "base/key.h"
#include "base/superpage.h"
#include "DBGUTL/debug.h"
#include "base/semaphore.h"
#include "drivers/lcd/lcd.h"
#include "drivers/video/osd.h"

CScreenManager TheScreenManager INIT_ORDER(INIT_PRIO_SCREEN_MANAGER);

namespace {

constexpr int kW = 320;   // landscape width, portrait rows
constexpr int kH = 240;   // landscape lines, portrait width
constexpr UINT32 kPortrait[3] = {0x00900000, 0x00932000, 0x009FA000};

UINT16* px(UINT32 address) { return U32_TO_PTR(UINT16*, address); }

void copy_frame(UINT32 to, UINT32 from) { std::memcpy(px(to), px(from), SCREEN_FRAME_BYTES); }

// Landscape: lines [to, to + n) of dst from lines [from, from + n) of src.
void copy_lines(UINT32 dst, int to, UINT32 src, int from, int n) {
  if (n > 0) std::memcpy(px(dst) + to * kW, px(src) + from * kW, size_t(n) * kW * 2);
}

// Landscape: columns [to, to + n) of every line.
void copy_columns(UINT32 dst, int to, UINT32 src, int from, int n) {
  if (n <= 0) return;
  for (int r = 0; r < kH; ++r) std::memcpy(px(dst) + r * kW + to, px(src) + r * kW + from, size_t(n) * 2);
}

// Portrait: rows [to, to + n) of dst from rows [from, from + n) of src.
void copy_rows(UINT32 dst, int to, UINT32 src, int from, int n) {
  if (n > 0) std::memcpy(px(dst) + to * kH, px(src) + from * kH, size_t(n) * kH * 2);
}

// Portrait: columns [to, to + n) of every row.
void copy_cols(UINT32 dst, int to, UINT32 src, int from, int n) {
  if (n <= 0) return;
  for (int r = 0; r < kW; ++r) std::memcpy(px(dst) + r * kH + to, px(src) + r * kH + from, size_t(n) * 2);
}

bool horizontal(SCREEN_EFFECT e) {
  return (e >= SLIDE_FROM_LEFT && e <= SLIDE_TO_RIGHT) ||
         (e >= PUSH_TO_LEFT && e <= PUSH_TO_RIGHT_EXCEPT_INDICATOR);
}
bool vertical(SCREEN_EFFECT e) { return e >= SLIDE_FROM_UP && e <= SLIDE_TO_DOWN; }
bool option_down(SCREEN_EFFECT e) {
  return e == OPTION_POPUP_SLIDE_DOWN || e == OPTION_POPUP_WITHOUT_JUMP_SLIDE_DOWN ||
         e == OPTION_POPUP_WITHOUT_LIST_SLIDE_DOWN;
}
bool push(SCREEN_EFFECT e) { return e >= PUSH_TO_LEFT && e <= PUSH_TO_RIGHT_EXCEPT_INDICATOR; }
bool except_indicator(SCREEN_EFFECT e) {
  return e == PUSH_TO_LEFT_EXCEPT_INDICATOR || e == PUSH_TO_RIGHT_EXCEPT_INDICATOR;
}

// Height of the option pane in landscape lines.
int option_height(SCREEN_EFFECT e) {
  if (e <= OPTION_POPUP_SLIDE_UP) return 196;         // list and application jump menu
  if (e <= OPTION_POPUP_WITHOUT_JUMP_SLIDE_UP) return 153;
  return 64;                                          // no list
}

}  // namespace

CScreenManager::CScreenManager()
    : m_nCurrentBuffer(0), m_nSourceBuffer(0), m_nDestBuffer(0), m_nPingpongCnt(0),
      m_nOwner(SCREEN_GRAFIX), m_nEffect(EFFECT_NONE), m_bEnableEffect(true) {
  REG16(OSD_BMPWIN1MD) = 0x38C4;
  H_OSD_SetWinLineOffset(OSD_BMP_WIN1, 240);
}

// Never runs on the phone (static destructors do not); like every line of the manager it
// needs the common debug bit.
CScreenManager::~CScreenManager() { DBG_LINE(KCOMMON, "[GUI] CScreenManager::~CScreenManager()"); }

void CScreenManager::SetOwner(SCREEN_OWNER owner) {
  Semaphore_P(SM_SCREEN);
  DBG_LINE(KCOMMON, "[GUI] CScreenManager::SetOwner(%d)", owner);
  m_nOwner = owner;
  Semaphore_V(SM_SCREEN);
}

SCREEN_OWNER CScreenManager::GetOwner() {
  DBG_LINE(KCOMMON, "[GUI] CScreenManager::GetOwner()");
  return m_nOwner;
}

bool CScreenManager::DisplayGrafix() { return DisplayIfOwner(SCREEN_GRAFIX, GRAFIX_FRAME); }

bool CScreenManager::DisplayTAT() { return DisplayIfOwner(SCREEN_TAT, TAT_FRAME); }

bool CScreenManager::DisplayIfOwner(SCREEN_OWNER owner, UINT32 frame) {
  Semaphore_P(SM_SCREEN);
  const bool mine = m_nOwner == owner;
  if (mine) {
    m_nSourceBuffer = frame;
    Blit();
  }
  Semaphore_V(SM_SCREEN);
  return mine;
}

void CScreenManager::SetEffect(SCREEN_EFFECT effect) {
  Semaphore_P(SM_SCREEN);
  DBG_LINE(KCOMMON, "[GUI] CScreenManager::SetEffect(%d)", effect);
  m_nEffect = effect;
  DBG_LINE(KCOMMON, "[GUI] CScreenManager::SetEffect End ");
  Semaphore_V(SM_SCREEN);
}

void CScreenManager::EnableEffect() {
  Semaphore_P(SM_SCREEN);
  DBG_LINE(KCOMMON, "[GUI] CScreenManager::EnableEffect()");
  m_bEnableEffect = true;
  Semaphore_V(SM_SCREEN);
}

void CScreenManager::DisableEffect() {
  Semaphore_P(SM_SCREEN);
  DBG_LINE(KCOMMON, "[GUI] CScreenManager::DisableEffect()");
  m_bEnableEffect = false;
  Semaphore_V(SM_SCREEN);
}

// Three portrait buffers in turn; the counter restarts at a multiple of three, so the turn goes
// on without showing one buffer twice in a row.
UINT32 CScreenManager::GetNextFrameBuffer() {
  const UINT32 buffer = kPortrait[m_nPingpongCnt % 3];
  if (m_nPingpongCnt > 10000 && m_nPingpongCnt % 2 == 0) m_nPingpongCnt = 0;
  ++m_nPingpongCnt;
  return buffer;
}

// A quarter turn clockwise: landscape (line r, column c) to portrait (row c, column 239 - r),
// two lines and two rows at a time as 32-bit words, the left pixel in the low half.
void CScreenManager::Rotate90(UINT32 source, UINT32 target) {
  const UINT32* src = U32_TO_PTR(const UINT32*, source);
  UINT32* dst = U32_TO_PTR(UINT32*, target);
  for (int r = 0; r < kH; r += 2) {
    const UINT32* upper = src + r * (kW / 2);
    const UINT32* lower = upper + kW / 2;
    const int col_word = (kH - 2 - r) / 2;  // portrait columns 238 - r and 239 - r
    for (int c = 0; c < kW; c += 2) {
      const UINT32 u = upper[c / 2], l = lower[c / 2];
      dst[c * (kH / 2) + col_word] = (l & 0xFFFF) | (u << 16);
      dst[(c + 1) * (kH / 2) + col_word] = (l >> 16) | (u & 0xFFFF0000);
    }
  }
}

void CScreenManager::Blit() {
  const bool effect = m_nEffect != EFFECT_NONE && m_nEffect <= OPTION_POPUP_WITHOUT_LIST_SLIDE_UP &&
                      m_bEnableEffect && m_nCurrentBuffer != 0;
  if (!TheSuperPage.TVout) {
    if (effect) {
      copy_frame(EFFECT_OLD_FRAME, m_nCurrentBuffer);
      Rotate90(m_nSourceBuffer, EFFECT_WORK_FRAME);
      DBG_LINE(KCOMMON, "[GUI] Animation Effect +");
      PortraitEffect();
      DBG_LINE(KCOMMON, "[GUI] Animation Effect -");
      m_nDestBuffer = GetNextFrameBuffer();
      copy_frame(m_nDestBuffer, EFFECT_WORK_FRAME);
      CLCD::waitVENCInterrupt();
    } else {
      m_nDestBuffer = GetNextFrameBuffer();
      Rotate90(m_nSourceBuffer, m_nDestBuffer);
    }
  } else {
    m_nDestBuffer = TVOUT_FRAME;
    if (effect) {
      copy_frame(EFFECT_OLD_FRAME, m_nCurrentBuffer);
      DBG_LINE(KCOMMON, "[GUI] Animation Effect +");
      LandscapeEffect();
      DBG_LINE(KCOMMON, "[GUI] Animation Effect -");
    }
    CLCD::waitVENCInterrupt();
    copy_frame(TVOUT_FRAME, m_nSourceBuffer);
  }
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, m_nDestBuffer);
  if (!TheSuperPage.Camera.isVTCallOSDState) {
    UINT32 active = 0;
    TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
    // While the modem side has the display the window gets the frame but stays off.
    if (active == 1) H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
  }
  m_nEffect = EFFECT_NONE;
  m_nCurrentBuffer = m_nDestBuffer;
}

void CScreenManager::LandscapeEffect() {
  const UINT32 O = EFFECT_OLD_FRAME, N = m_nSourceBuffer, W = EFFECT_WORK_FRAME;
  const SCREEN_EFFECT e = m_nEffect;
  const int frames = horizontal(e) ? 16 : vertical(e) ? 24 : option_height(e) / 10;
  const int h = option_height(e);
  for (int k = 0; k < frames; ++k) {
    const int w = 20 * (k + 1), v = 10 * (k + 1), p = 10 * (k + 1);
    switch (e) {
      case SLIDE_FROM_LEFT: copy_columns(W, 0, N, kW - w, w); copy_columns(W, w, O, w, kW - w); break;
      case SLIDE_TO_LEFT: copy_columns(W, 0, O, w, kW - w); copy_columns(W, kW - w, N, kW - w, w); break;
      case SLIDE_FROM_RIGHT: copy_columns(W, 0, O, 0, kW - w); copy_columns(W, kW - w, N, 0, w); break;
      case SLIDE_TO_RIGHT: copy_columns(W, 0, N, 0, w); copy_columns(W, w, O, 0, kW - w); break;
      case SLIDE_FROM_UP: copy_lines(W, 0, N, kH - v, v); copy_lines(W, v, O, v, kH - v); break;
      case SLIDE_TO_UP: copy_lines(W, 0, O, v, kH - v); copy_lines(W, kH - v, N, kH - v, v); break;
      case SLIDE_FROM_DOWN: copy_lines(W, 0, O, 0, kH - v); copy_lines(W, kH - v, N, 0, v); break;
      case SLIDE_TO_DOWN: copy_lines(W, 0, N, 0, v); copy_lines(W, v, O, 0, kH - v); break;
      case PUSH_TO_LEFT:
      case PUSH_TO_LEFT_EXCEPT_INDICATOR:
        copy_columns(W, 0, O, w, kW - w);
        copy_columns(W, kW - w, N, 0, w);
        break;
      case PUSH_TO_RIGHT:
      case PUSH_TO_RIGHT_EXCEPT_INDICATOR:
        copy_columns(W, 0, N, kW - w, w);
        copy_columns(W, w, O, 0, kW - w);
        break;
      default:
        if (option_down(e)) {
          copy_lines(W, 0, N, h - p, p);
          copy_lines(W, p, O, p, kH - p);
        } else {
          const int q = h - p;
          copy_lines(W, 0, O, p, q);
          copy_lines(W, q, N, q, kH - q);
        }
        break;
    }
    CLCD::waitVENCInterrupt();
    if (except_indicator(e)) {
      copy_lines(TVOUT_FRAME, 22, W, 22, kH - 22);  // the indicator bar is not redrawn
    } else {
      copy_frame(TVOUT_FRAME, W);
    }
  }
}

void CScreenManager::PortraitEffect() {
  const UINT32 O = EFFECT_OLD_FRAME, N = EFFECT_WORK_FRAME;
  const SCREEN_EFFECT e = m_nEffect;
  const bool list = e <= OPTION_POPUP_WITHOUT_JUMP_SLIDE_UP;
  const int m = list ? 20 : 10;
  const int h = option_height(e);
  const int frames = horizontal(e) ? 10 : vertical(e) ? 12 : h / m;
  if (except_indicator(e)) {
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, N);
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN1, m_nCurrentBuffer);
    H_OSD_SetWinPosition(OSD_BMP_WIN1, 0, 0, 872, 320);  // the indicator columns show window 0
    H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 1);
  }
  for (int k = 0; k < frames; ++k) {
    const int b = 30 * (k + 1), c = 20 * (k + 1);
    UINT32 D;
    if (push(e)) {
      D = m_nCurrentBuffer;
      if (except_indicator(e)) CLCD::waitVENCInterrupt();
    } else {
      D = GetNextFrameBuffer();
    }
    switch (e) {
      case SLIDE_FROM_LEFT: copy_rows(D, 0, N, kW - b, b); copy_rows(D, b, O, b, kW - b); break;
      case SLIDE_TO_LEFT: copy_rows(D, 0, O, b, kW - b); copy_rows(D, kW - b, N, kW - b, b); break;
      case SLIDE_FROM_RIGHT: copy_rows(D, 0, O, 0, kW - b); copy_rows(D, kW - b, N, 0, b); break;
      case SLIDE_TO_RIGHT: copy_rows(D, 0, N, 0, b); copy_rows(D, b, O, 0, kW - b); break;
      case SLIDE_FROM_UP: copy_cols(D, 0, O, 0, kH - c); copy_cols(D, kH - c, N, 0, c); break;
      case SLIDE_TO_UP: copy_cols(D, 0, N, 0, c); copy_cols(D, c, O, 0, kH - c); break;
      case SLIDE_FROM_DOWN: copy_cols(D, 0, N, kH - c, c); copy_cols(D, c, O, c, kH - c); break;
      case SLIDE_TO_DOWN: copy_cols(D, 0, O, c, kH - c); copy_cols(D, kH - c, N, kH - c, c); break;
      case PUSH_TO_LEFT:
      case PUSH_TO_LEFT_EXCEPT_INDICATOR:
        copy_rows(D, 0, O, b, kW - b);
        copy_rows(D, kW - b, N, 0, b);
        break;
      case PUSH_TO_RIGHT:
      case PUSH_TO_RIGHT_EXCEPT_INDICATOR:
        copy_rows(D, 0, N, kW - b, b);
        copy_rows(D, b, O, 0, kW - b);
        break;
      default:
        if (option_down(e)) {
          const int r = m * (k + 1);
          copy_cols(D, 0, O, 0, kH - r);
          copy_cols(D, kH - r, N, kH - h, r);
        } else {
          const int L = (kH / m - frames + 1 + k) * m;
          copy_cols(D, 0, N, 0, L);
          copy_cols(D, L, O, kH - h, kH - L);
        }
        break;
    }
    if (except_indicator(e)) continue;
    CLCD::waitVENCInterrupt();
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, D);
  }
  if (except_indicator(e)) {
    CLCD::waitVENCInterrupt();
    H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0);
    H_OSD_SetWinPosition(OSD_BMP_WIN1, 0, 0, 960, 320);
  }
}

bool ScreenManager_DisplayGrafix() { return TheScreenManager.DisplayGrafix(); }
