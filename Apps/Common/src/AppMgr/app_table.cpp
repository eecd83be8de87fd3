// The table of running applications. Nothing is registered at power-on, and no application is
// current until the main menu or an application says so.

#include "Apps/Common/inc/app_interface.h"

CQueue* CAppInterface::mAppQueue[EAppMax] = {};
TK_WINDOW CAppInterface::mAppWnd[kAppWindowEntries] = {};
UINT8 CAppInterface::mAppStatus[kAppWindowEntries] = {};
UINT8 CAppInterface::mCAppId = static_cast<UINT8>(EAppNone);
BGMMode CAppInterface::mBGMMode = EBgmOff;
