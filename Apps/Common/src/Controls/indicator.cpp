// The status indicator bar and the window operations that carry it.

#include "Apps/Common/inc/indicator.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "GLib/bmp_holder.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

bool gIndMainWndFlag = false;

namespace {

// Where each shown slot stands and how big its pictures are; the reserved slots have none.
struct SlotGeometry {
  INT32 x, width, height;
};
constexpr SlotGeometry kGeometry[EMaxIndicator] = {
    {288, 25, 18}, {267, 25, 18}, {0, 0, 0},  {236, 21, 17}, {126, 21, 17},
    {200, 21, 17}, {0, 0, 0},    {0, 0, 0},  {0, 0, 0},
};

constexpr IMAGE_INDEX kBattery[2][4] = {
    {BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_VIDEOPLAYER_BATTERY_00,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_VIDEOPLAYER_BATTERY_01,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_VIDEOPLAYER_BATTERY_02,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_VIDEOPLAYER_BATTERY_03},
    {BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_00,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_01,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_02,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_03},
};
// Message kinds 0 to 6: MMS (0 and 1), SMS, voice mail, e-mail, OTA, WAP.
constexpr IMAGE_INDEX kMessage[2][7] = {
    {BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_MSG_MMS_1,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_MSG_MMS_1,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_MSG_SMS_1,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_MSG_VOICEMAIL_1,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_MSG_EMAIL_1,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_OTA,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_WAP},
    {BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_MMS_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_MMS_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_SMS_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_VOICEMAIL_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_EMAIL_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_OTA_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_WAP_1},
};
constexpr IMAGE_INDEX kMemory[2] = {BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_MEMORY,
                                    BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MEMORY};
// Bluetooth states 1 to 4: on, connected (red), headset, blinking (as connected).
constexpr IMAGE_INDEX kBluetooth[2][4] = {
    {BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_BLUETOOTH_2,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_BLUETOOTH_1,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_BLUE_HEADSET,
     BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_BLUETOOTH_1},
    {BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUETOOTH_2,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUETOOTH_1,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUE_HEADSET,
     BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUETOOTH_1},
};

// The modem-side categories behind each indicator bit.
struct Subscription {
  INT32 bit;
  UNSIGNED main;
  UINT8 sub;
};
constexpr Subscription kSubscriptions[] = {
    {EINDICATOR_BATTERY, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL},
    {EINDICATOR_BATTERY, IPC_CMD_INFO, IPC_SUB_CMD_TA},
    {EINDICATOR_EXTBATTERY, IPC_CMD_INFO, IPC_SUB_CMD_EXT_BATT_LEVEL},
    {EINDICATOR_EXTBATTERY, IPC_CMD_INFO, IPC_SUB_CMD_EXT_BATT},
    {EINDICATOR_MESSAGE, IPC_CMD_UI_EVENT, IPC_SUB_CMD_MESSAGE},
    {EINDICATOR_TFLASH, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH},
    {EINDICATOR_SYNC_BT, IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO},
};

// What the bar serves, whatever a window asks for.
constexpr INT32 kServed = EINDICATOR_BATTERY | EINDICATOR_EXTBATTERY | EINDICATOR_MESSAGE |
                          EINDICATOR_TFLASH | EINDICATOR_SYNC_BT | EINDICATOR_MUSICSTATUS;
constexpr INT32 kWholeBar = 255;
constexpr UNSIGNED kChargeFramePeriod = 1000;

UINT8 EventDisplay() {
  UINT8 value = 0;
  GSettingDB settings;
  if (settings.GetEventDisplay(&value) != 0) return 0;
  return value;
}

}  // namespace

// ---- CIndicatorContainer ----

CIndicatorContainer::CIndicatorContainer(CControlGrafixWnd* aWnd,
                                         CAsyncTimerContainer* aTContainer)
    : CAsyncTimer(aTContainer), mPWindow(aWnd) {
  mIsMainWnd = aWnd->mWindow == nullptr || aWnd->mWindow->wParent == nullptr || gIndMainWndFlag;
}

CIndicatorContainer::~CIndicatorContainer() {
  DeleteTimer();
  for (auto*& picture : mSysIndicator) {
    delete picture;
    picture = nullptr;
  }
  for (auto*& animation : mSysIndicatorAnimation) {
    delete animation;
    animation = nullptr;
  }
}

void CIndicatorContainer::SetData(INT32) { mIndicator = kServed; }

void CIndicatorContainer::Subscribe(MSEAgent* aSea, INT32 aIndicator) {
  ASSERT(aSea != nullptr);
  if (aSea == nullptr) return;
  for (const Subscription& s : kSubscriptions)
    if ((aIndicator & s.bit) != 0) aSea->Subscribe(s.main, s.sub);
}

void CIndicatorContainer::UnSubscribe(MSEAgent* aSea, INT32 aIndicator) {
  ASSERT(aSea != nullptr);
  if (aSea == nullptr) return;
  for (const Subscription& s : kSubscriptions)
    if ((aIndicator & s.bit) != 0) aSea->UnSubscribe(s.main, s.sub);
}

INT8 CIndicatorContainer::UnreadMessageKind() {
  for (INT8 kind = 0; kind < 7; ++kind)
    if (!gMsgReadSts[kind]) return kind;
  return 100;
}

void CIndicatorContainer::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData,
                                      UINT aSize) {
  if (!CAppInterface::IsLowBattery() &&
      (mPWindow == nullptr || mPWindow->mWindow == nullptr || !mPWindow->IsActiveWnd())) {
    return;
  }
  const auto* bytes = static_cast<const UINT8*>(aData);
  // Byte 0 is the only payload byte read; a report without one changes no picture that
  // needs it.
  const bool hasByte = bytes != nullptr && aSize >= 1;
  const INT8 value = hasByte ? static_cast<INT8>(bytes[0]) : 0;
  DBG_LINE(KGRAFIX, "[Indicator] Indicator change event(IPC) >> MCmd: %#x, SCmd: %#x, Data: %#x",
           static_cast<unsigned>(aMainCmd), static_cast<unsigned>(aSubCmd),
           hasByte ? bytes[0] : 0u);
  mPWindow->SaveScrPort();
  mIsIPCCmd = true;
  const bool battery = (mIndicator & EINDICATOR_BATTERY) != 0;
  const bool extBattery = (mIndicator & EINDICATOR_EXTBATTERY) != 0;
  if (aMainCmd == IPC_CMD_INFO) {
    switch (aSubCmd) {
      case IPC_SUB_CMD_TA:
      case IPC_SUB_CMD_EXT_BATT:
        if (battery) UpdateBatteryIndicator(static_cast<INT8>(gBatteryLevel), 1);
        if (extBattery)
          UpdateExtBatteryIndicator(static_cast<INT8>(gExtBatteryLevel), gExtBattConnStatus);
        break;
      case IPC_SUB_CMD_BATT_LEVEL:
        if (!hasByte) break;
        // The manager keeps 255 as -1 and 16 as 10; the bar reads the byte as it came.
        if (battery) UpdateBatteryIndicator(value, 0);
        if (extBattery)
          UpdateExtBatteryIndicator(static_cast<INT8>(gExtBatteryLevel), gExtBattConnStatus);
        break;
      case IPC_SUB_CMD_EXT_BATT_LEVEL:
        if (!hasByte) break;
        if (battery) UpdateBatteryIndicator(static_cast<INT8>(gBatteryLevel), 0);
        if (extBattery) UpdateExtBatteryIndicator(value, gExtBattConnStatus);
        break;
      case IPC_SUB_CMD_BT_INFO:
        if (hasByte) UpdateBluetoothIndicator(value);
        break;
      default:
        break;
    }
  } else if (aMainCmd == IPC_CMD_UI_EVENT && aSubCmd == IPC_SUB_CMD_MESSAGE) {
    if ((mIndicator & EINDICATOR_MESSAGE) != 0) {
      mMsgType = UnreadMessageKind();
      UpdateMessageIndicator(mMsgType);
    }
  } else if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_TFLASH) {
    if (hasByte) UpdateTFlashIndicator(value);
  } else if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_PROFILE) {
    if (hasByte) UpdateSilentModeIndicator(value);
  }
  mPWindow->RestoreScrPort();
}

void CIndicatorContainer::UpdateIndicators(INT32 aIndicator, BOOL aBackground) {
  if (mPWindow == nullptr || mPWindow->mWindow == nullptr) return;
  if (!mPWindow->IsActiveWnd() && !aBackground) return;
  const INT32 served = mIndicator & aIndicator;
  mPWindow->SaveScrPort();
  mIsIPCCmd = false;
  if ((served & EINDICATOR_MESSAGE) != 0) {
    mMsgType = UnreadMessageKind();
    UpdateMessageIndicator(mMsgType);
  }
  if ((served & EINDICATOR_TFLASH) != 0) UpdateTFlashIndicator(static_cast<INT8>(gTflashIStatus));
  if ((served & EINDICATOR_SYNC_BT) != 0) UpdateBluetoothIndicator(static_cast<INT8>(gBTStsInfo));
  if ((served & EINDICATOR_BATTERY) != 0) UpdateBatteryIndicator(static_cast<INT8>(gBatteryLevel), 0);
  if ((served & EINDICATOR_EXTBATTERY) != 0)
    UpdateExtBatteryIndicator(static_cast<INT8>(gExtBatteryLevel), gExtBattConnStatus);
  const rect band{0, 0, kScreenWidth, 18};
  mPWindow->UpdateWindowRect(&band);
  mPWindow->RestoreScrPort();
}

void CIndicatorContainer::Push(UINT32 aSlot) {
  if (!mIsIPCCmd) return;
  if (mSysIndicator[aSlot] != nullptr) {
    mSysIndicator[aSlot]->UpdateControl();
  } else if (mSysIndicatorAnimation[aSlot] != nullptr) {
    mSysIndicatorAnimation[aSlot]->UpdateControl();
  }
}

void CIndicatorContainer::ChargeOrShow(UINT32 aSlot, INT8 aLevel, INT8* aPreLevel,
                                       const char* aWhat) {
  CPictureBoxAnimation*& animation = mSysIndicatorAnimation[aSlot];
  DBG_LINE(KGRAFIX, "[Indicator] %s level changed >> %d", aWhat, aLevel);
  if (animation != nullptr) {
    DBG_LINE(KGRAFIX, "[Indicator] Removed TA Charger!! >> %d", aLevel);
    DeleteIndicator(aSlot);
  }
  (void)aPreLevel;
  if (mSysIndicator[aSlot] == nullptr) {
    CreateIndicator(aSlot, aLevel, FALSE);
  } else {
    mSysIndicator[aSlot]->RedrawControl(GetImageIndex(aSlot, aLevel), TRUE);
  }
  Push(aSlot);
}

void CIndicatorContainer::UpdateBatteryIndicator(INT8 aLevel, INT aChargerEvent) {
  DBG_LINE(KGRAFIX,
           "[Indicator] Battery Indicator update routine, B-Level: %d, TA Event: %d, TA Status: %d",
           aLevel, aChargerEvent, static_cast<int>(gTAConnStatus));
  if (aLevel < 0) return;
  if (gExtBattConnStatus == 0 && HasPicture(EExtBatteryIndicator))
    DeleteIndicator(EExtBatteryIndicator);
  if (gExtBattConnStatus == 0 && aLevel == 10) {
    if (HasPicture(EBatteryIndicator)) DeleteIndicator(EBatteryIndicator);
    CreateIndicator(EBatteryIndicator, 10, FALSE);
    Push(EBatteryIndicator);
    return;
  }
  if (gTAConnStatus != 0 && (aLevel < 10 || gExtBattConnStatus != 0)) {
    if (mSysIndicator[EBatteryIndicator] != nullptr) DeleteIndicator(EBatteryIndicator);
    if (mSysIndicatorAnimation[EBatteryIndicator] == nullptr) {
      DBG_LINE(KGRAFIX, "[Indicator] Battery Charging Start >> %d", aLevel);
    } else if (mPreBatteryLevel > aLevel) {
      DBG_LINE(KGRAFIX, "[Indicator] Battery Charging Level Down!! >> %d", aLevel);
    } else {
      DBG_LINE(KGRAFIX, "[Indicator] Battery Charging Level Up!! >> %d", aLevel);
    }
    mPreBatteryLevel = aLevel;
    CreateIndicator(EBatteryIndicator, aLevel, TRUE);
    StartIndicatorAnimation(EBatteryIndicator);
    return;
  }
  ChargeOrShow(EBatteryIndicator, aLevel, &mPreBatteryLevel, "Battery");
}

void CIndicatorContainer::UpdateExtBatteryIndicator(INT8 aLevel, INT aConnected) {
  DBG_LINE(KGRAFIX,
           "[Indicator] ExtBattery Indicator update routine, EXB-Level: %d, ExtBatt Event: %d, "
           "TA Status: %d",
           aLevel, aConnected, static_cast<int>(gTAConnStatus));
  if (aConnected == 0) {
    if (HasPicture(EExtBatteryIndicator)) DeleteIndicator(EExtBatteryIndicator);
    return;
  }
  if (aLevel == 10) {
    if (HasPicture(EExtBatteryIndicator)) DeleteIndicator(EExtBatteryIndicator);
    CreateIndicator(EExtBatteryIndicator, 10, FALSE);
    Push(EExtBatteryIndicator);
    return;
  }
  if (gTAConnStatus != 0 && gBatteryLevel == 10 && aLevel < 10) {
    if (mSysIndicator[EExtBatteryIndicator] != nullptr) DeleteIndicator(EExtBatteryIndicator);
    if (mSysIndicatorAnimation[EExtBatteryIndicator] == nullptr) {
      DBG_LINE(KGRAFIX, "[Indicator] ExtBattery Charging Start >> %d", aLevel);
    } else if (mPreExtBatteryLevel > aLevel) {
      DBG_LINE(KGRAFIX, "[Indicator] ExtBattery Charging Level Down!! >> %d", aLevel);
    } else {
      DBG_LINE(KGRAFIX, "[Indicator] ExtBattery Charging Level Up!! >> %d", aLevel);
    }
    mPreExtBatteryLevel = aLevel;
    CreateIndicator(EExtBatteryIndicator, aLevel, TRUE);
    StartIndicatorAnimation(EExtBatteryIndicator);
    return;
  }
  ChargeOrShow(EExtBatteryIndicator, aLevel, &mPreExtBatteryLevel, "Battery");
}

void CIndicatorContainer::UpdateMessageIndicator(INT8 aKind) {
  DBG_LINE(KGRAFIX, "[Indicator] Message Type >> %d", aKind);
  CIndicator*& picture = mSysIndicator[EMessageIndicator];
  if (EventDisplay() == 1 || aKind < 0 || aKind > 6) {
    if (picture != nullptr) {
      picture->HideControl();
      picture->DrawControl();
      Push(EMessageIndicator);
    }
    return;
  }
  if (picture == nullptr) {
    CreateIndicator(EMessageIndicator, aKind, FALSE);
  } else {
    picture->RedrawControl(GetImageIndex(EMessageIndicator, aKind), FALSE);
    if (!gMsgReadSts[aKind]) {
      picture->ShowControl();
    } else {
      picture->HideControl();
    }
    picture->DrawControl();
  }
  Push(EMessageIndicator);
}

void CIndicatorContainer::UpdateTFlashIndicator(INT8 aState) {
  DBG_LINE(KGRAFIX, "[Indicator] TFlash notified >> %d", aState);
  if (aState != 0 && aState != 1) return;
  CIndicator*& picture = mSysIndicator[ETFlashIndicator];
  if (picture == nullptr) {
    if (aState == 0) return;
    CreateIndicator(ETFlashIndicator, 1, FALSE);
  } else {
    if (aState == 1) {
      picture->ShowControl();
    } else {
      picture->HideControl();
    }
    picture->DrawControl();
  }
  Push(ETFlashIndicator);
}

void CIndicatorContainer::UpdateBluetoothIndicator(INT8 aState) {
  DBG_LINE(KGRAFIX, "[Indicator] BT notified >> %d", aState);
  if (aState < 0 || aState > 4) return;
  CIndicator*& picture = mSysIndicator[ESyncnBTIndicator];
  if (picture == nullptr) {
    if (aState == 0) return;
    CreateIndicator(ESyncnBTIndicator, aState, FALSE);
  } else if (aState > 0) {
    picture->RedrawControl(GetImageIndex(ESyncnBTIndicator, aState), FALSE);
    picture->ShowControl();
    picture->DrawControl();
  } else {
    picture->HideControl();
    picture->DrawControl();
  }
  Push(ESyncnBTIndicator);
}

void CIndicatorContainer::UpdateSilentModeIndicator(INT8 aMode) {
  DBG_LINE(KGRAFIX, "[Indicator] Silent mode >> %d", aMode);
}

void CIndicatorContainer::CreateIndicator(UINT32 aSlot, INT32 aValue, BOOL aAnimated) {
  ASSERT(aSlot < EMaxIndicator);
  if (aSlot >= EMaxIndicator || mSysIndicator[aSlot] != nullptr) return;
  mXPosition = static_cast<UINT32>(GetXPosition(aSlot));
  if (aAnimated) {
    if (mSysIndicatorAnimation[aSlot] != nullptr) {
      mSysIndicatorAnimation[aSlot]->StopAnimation(TRUE, TRUE);
      delete mSysIndicatorAnimation[aSlot];
      mSysIndicatorAnimation[aSlot] = nullptr;
    }
    SetAniImage(aSlot, aValue);
    CAnimationStruct& ani = mSysIndicatorAniStruct[aSlot];
    ani.mXPos = static_cast<INT32>(mXPosition);
    ani.mYPos = static_cast<INT32>(mYPosition);
    ani.mWidth = GetImageCX(aSlot);
    ani.mHeight = GetImageCY(aSlot);
    ani.mID = static_cast<INT32>(mPWindow->GetCTLID(TRUE));
    auto* animation = new CPictureBoxAnimation(mPWindow, kChargeFramePeriod, nullptr, nullptr);
    animation->SetData(&ani);
    mSysIndicatorAnimation[aSlot] = animation;
    return;
  }
  auto* picture = new CIndicator(mPWindow);
  picture->nIndex = aSlot;
  picture->SetData(GetImageIndex(aSlot, aValue), static_cast<INT32>(mXPosition),
                   static_cast<INT32>(mYPosition), GetImageCX(aSlot) + dummysize,
                   GetImageCY(aSlot) + dummysize);
  picture->PrepareControl(static_cast<INT32>(mPWindow->GetCTLID(TRUE)));
  picture->ShowControl();
  picture->DrawControl();
  mSysIndicator[aSlot] = picture;
}

void CIndicatorContainer::DeleteIndicator(UINT32 aSlot) {
  rect gone{};
  if (mSysIndicator[aSlot] != nullptr) {
    if (CTRL* c = mSysIndicator[aSlot]->GetPictureBoxHandle(); c != nullptr) gone = c->cRect;
    delete mSysIndicator[aSlot];
    mSysIndicator[aSlot] = nullptr;
  } else if (mSysIndicatorAnimation[aSlot] != nullptr) {
    if (CTRL* c = mSysIndicatorAnimation[aSlot]->GetPictureBoxHandle(); c != nullptr)
      gone = c->cRect;
    mSysIndicatorAnimation[aSlot]->StopAnimation(TRUE, FALSE);
    delete mSysIndicatorAnimation[aSlot];
    mSysIndicatorAnimation[aSlot] = nullptr;
  } else {
    DBG_LINE(KGRAFIX, "[Indicator] CIndicatorContainer::DeleteIndicator Error %d",
             static_cast<int>(aSlot));
    return;
  }
  if (mIsIPCCmd && gone.Xmin != 0) mPWindow->UpdateWindow(&gone);
}

void CIndicatorContainer::DeleteAllIndicators() {
  for (UINT32 slot = 0; slot < EMaxIndicator; ++slot)
    if (HasPicture(slot)) DeleteIndicator(slot);
}

void CIndicatorContainer::StartIndicatorAnimation(UINT32 aSlot) {
  if (mSysIndicatorAnimation[aSlot] != nullptr) mSysIndicatorAnimation[aSlot]->StartAnimation();
}

void CIndicatorContainer::StopIndicatorAnimation(UINT32 aSlot) {
  if (mSysIndicatorAnimation[aSlot] != nullptr)
    mSysIndicatorAnimation[aSlot]->StopAnimation(TRUE, FALSE);
}

// A charge that starts low shows more of the climb: 0, 1, 2, 3 from empty, 1, 2, 3 from one
// bar, 2, 3 above.
void CIndicatorContainer::SetAniImage(UINT32 aSlot, INT32 aLevel) {
  CAnimationStruct& ani = mSysIndicatorAniStruct[aSlot];
  for (auto& frame : ani.mImageIndex) frame = static_cast<IMAGE_INDEX>(0);
  const INT32 first = aLevel == 0 ? 0 : aLevel == 1 ? 1 : 2;
  for (INT32 v = first, i = 0; v <= 3; ++v, ++i) ani.mImageIndex[i] = GetImageIndex(aSlot, v);
}

IMAGE_INDEX CIndicatorContainer::GetImageIndex(UINT32 aSlot, INT32 aValue) {
  ASSERT(aSlot < EMaxIndicator);
  const int set = mIsMainWnd ? 1 : 0;
  switch (aSlot) {
    case EBatteryIndicator:
    case EExtBatteryIndicator:
      switch (aValue) {
        case -1: case 0: case 255: return kBattery[set][0];
        case 1: return kBattery[set][1];
        case 2: return kBattery[set][2];
        case 3: case 10: case 16: return kBattery[set][3];
        default: break;
      }
      DBG_LINE(KGRAFIX, aSlot == EBatteryIndicator
                            ? "[Indicator] Invalid battery indicator was received. (%d)"
                            : "[Indicator] Invalid extbattery indicator was received. (%d)",
               static_cast<int>(aValue));
      return static_cast<IMAGE_INDEX>(0);
    case EMessageIndicator:
      if (aValue >= 0 && aValue <= 6) return kMessage[set][aValue];
      DBG_LINE(KGRAFIX, "[Indicator] Invalid MSG indicator was received. (%d)",
               static_cast<int>(aValue));
      return static_cast<IMAGE_INDEX>(0);
    case ETFlashIndicator:
      if (aValue == 1) return kMemory[set];
      DBG_LINE(KGRAFIX, "[Indicator] Invalid T-Flash indicator was received. (%d)",
               static_cast<int>(aValue));
      return static_cast<IMAGE_INDEX>(0);
    case ESyncnBTIndicator:
      if (aValue >= 1 && aValue <= 4) return kBluetooth[set][aValue - 1];
      DBG_LINE(KGRAFIX, "[Indicator] Invalid Blue Tooth indicator was received. (%d)",
               static_cast<int>(aValue));
      return static_cast<IMAGE_INDEX>(0);
    default:
      return static_cast<IMAGE_INDEX>(0);
  }
}

INT32 CIndicatorContainer::GetImageCX(UINT32 aSlot) const {
  ASSERT(aSlot < EMaxIndicator && kGeometry[aSlot].width != 0);
  return aSlot < EMaxIndicator ? kGeometry[aSlot].width : 0;
}
INT32 CIndicatorContainer::GetImageCY(UINT32 aSlot) const {
  ASSERT(aSlot < EMaxIndicator && kGeometry[aSlot].height != 0);
  return aSlot < EMaxIndicator ? kGeometry[aSlot].height : 0;
}
INT32 CIndicatorContainer::GetXPosition(UINT32 aSlot) const {
  ASSERT(aSlot < EMaxIndicator && kGeometry[aSlot].width != 0);
  return aSlot < EMaxIndicator ? kGeometry[aSlot].x : 0;
}

// ---- The window's part ----

TK_WINDOW CControlGrafixWnd::CreateWindow(CGrafixWnd* aParent, INT32 aWClass,
                                          const UNICHAR* pTtl, INT32 aX, INT32 aY, INT32 aW,
                                          INT32 aH, UNSIGNED aAttrib, INT32 aCbflag) {
  TK_WINDOW w = CGrafixWnd::CreateWindow(aParent, aWClass, pTtl, aX, aY, aW, aH, aAttrib, aCbflag);
  if (w != nullptr && mSysIndicatorAutoAttach) AttachSysIndicator(nullptr, EINDICATOR_SYS_ALL, FALSE);
  return w;
}

void CControlGrafixWnd::AttachSysIndicator(MSEAgent* aSea, INT32 aIndicator, BOOL) {
  // One bar per window.
  ASSERT(mSysIndicator == nullptr);
  if (mSysIndicator != nullptr) return;
  auto* bar = new CIndicatorContainer(this, nullptr);
  bar->SetData(aIndicator);
  mSysIndicator = bar;
  if (aSea != nullptr && !mSysIndicatorAutoAttach) {
    bar->Subscribe(aSea, bar->GetData());
    mSea = aSea;
  }
}

void CControlGrafixWnd::DetachSysIndicator(MSEAgent* aSea) {
  if (mSysIndicator == nullptr) return;
  ASSERT(aSea == mSea);
  if (mSea != nullptr && !mSysIndicatorAutoAttach) {
    mSysIndicator->UnSubscribe(mSea, mSysIndicator->GetData());
  }
  mSea = nullptr;
  delete mSysIndicator;
  mSysIndicator = nullptr;
}

const IndicatorBarCalls kIndicatorBarCalls = {
    [](CControlGrafixWnd* wnd, MSEAgent* sea) { wnd->DetachSysIndicator(sea); },
    [](CIndicatorContainer* bar, UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
      bar->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    },
};

void CControlGrafixWnd::UpdateSysIndicator() {
  if (mSysIndicator != nullptr) mSysIndicator->UpdateIndicators(kWholeBar, FALSE);
}

void CControlGrafixWnd::OpenWindow() {
  if (mSysIndicator != nullptr) mSysIndicator->UpdateIndicators(kWholeBar, FALSE);
  CGrafixWnd::OpenWindow();
}

void CControlGrafixWnd::ShowWindow(const rect* aRect, BOOL aUpdateIndicators) {
  if (aUpdateIndicators && mSysIndicator != nullptr)
    mSysIndicator->UpdateIndicators(kWholeBar, FALSE);
  CGrafixWnd::ShowWindow(aRect);
}

void CControlGrafixWnd::UnHideWindow(bool aUpdateFlag) {
  CGrafixWnd::UnHideWindow(aUpdateFlag);
  if (mSysIndicator != nullptr) mSysIndicator->UpdateIndicators(kWholeBar, TRUE);
}

void CControlGrafixWnd::ShowInFront() {
  theWndSetUp.removeAttrib = HIDEATTR;
  TK_Window_Setup(mWindow);
  MoveToFront();
  TK_Set_Focus(mWindow);
  PaintWindow();
}

void CControlGrafixWnd::PaintWindow() {
  if (mSysIndicator != nullptr) mSysIndicator->UpdateIndicators(kWholeBar, FALSE);
  CGrafixWnd::PaintWindow();
}

// A child going away uncovers its parent's bar.
void CControlGrafixWnd::HideWindow() {
  CGrafixWnd::HideWindow();
  if (mWindow == nullptr || mWindow->wParent == nullptr) return;
  auto* ext = static_cast<CwExt*>(mWindow->wParent->wExt);
  ASSERT(ext != nullptr);
  if (ext == nullptr) return;
  CGrafixWnd* parent = ext->mInstance;
  if (parent->mSysIndicator != nullptr && parent->IsActiveWnd())
    parent->mSysIndicator->UpdateIndicators(kWholeBar, TRUE);
}
