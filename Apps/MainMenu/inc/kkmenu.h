// The menu applet: the main menu's own logic on top of the scene engine. It loads the manifest
// and the chosen style from the engine's archive, binds the language's resources, keeps the
// focused icon, queues keys for the next frame, and on each key plays the icons' and the dots'
// animations, with a random wobble of the dots like an equaliser. Task "T_TAT" only.

#pragma once

#include "base/types.h"
#include "platform/uiengine/kengine.h"

struct KKMenuStatic {
  INT32 iFocusIcon;        // icon focused at start
  INT32 iCurrentLanguage;  // index of the language entry in the manifest
  INT32 iCurrentStyle;     // index of the style entry
};

inline constexpr INT32 kMaxAnimBands = 32;
inline constexpr INT32 kMaxPendingKeys = 2;

// Allocated with KHI_MemAlloc and zero-filled.
struct KKMenu {
  KCore* pCore;
  void* pHostData;
  KNode* pRoot;
  KNode* pStyleData;
  KNode* pSmallIcons;
  KNode* pLargeIcons;
  KNode* pFocusedSmall;
  KNode* pFocusedLarge;
  KNode* pRightDots;
  KNode* pLeftDots;
  KNode* pLangEntry;
  KNode* pStyles;
  KNode* pManifest;
  KEvent aPendingKeys[kMaxPendingKeys];
  INT32 nPendingKeys;
  INT32 iRandState;
  INT32 iFocus;
  UINT8 iLastMove;  // 0 none, 1 to the left (previous), 2 to the right (next)
  INT32 iMinAnimVal, iMaxAnimVal;
  INT32 nAnimBands;
  INT32 iEqDeviation;
  INT32 iDotsDur;
  INT32 iDotsDurRandomness;
  INT32 nIcons;
  INT32 aBandValues[kMaxAnimBands];
  char szLangPath[128];
  char szBasePath[128];
  char szLangCode[4];
  KKMenuStatic* pStatic;
};

KKMenu* KKMenu_Create(KCore* core, KKMenuStatic* pStatic, const char* basePath);
void KKMenu_Destroy(KKMenu* menu);
// 0 queued, 1 dropped (two keys wait already).
INT32 KKMenu_PostKeyEvent(KKMenu* menu, INT32 keyCode, INT32 keyState);
INT32 KKMenu_Run(KKMenu* menu, INT32 timeMs);
void KKMenu_SetTitle(KCore* core, KKMenu* menu, UINT32 index, const char* utf8);
INT32 KKMenu_GetActiveIconID(const KKMenu* menu);

// The dot wobble: the next state of the generator and the value r it gives (0..3).
INT32 KKMenu_NextRandom(INT32* state);
