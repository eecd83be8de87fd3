// The status indicator bar: the strip of small pictures at the top of an application window
// that shows the battery, an external battery, unread messages, the memory card and
// Bluetooth. The window refreshes the whole bar when it is opened, shown, painted, hidden or
// unhidden, and hands it every modem-side message its command procedure receives; the bar
// then redraws only the picture that changed. Values come from the message and from what the
// application manager keeps of the same messages.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

enum SYS_INDICATOR : UINT32 {
  EBatteryIndicator = 0,
  EExtBatteryIndicator = 1,
  ETimeIndicator = 2,
  EMessageIndicator = 3,
  ETFlashIndicator = 4,
  ESyncnBTIndicator = 5,
  E3GPIndicator = 6,
  ERSSIIndicator = 7,
  EMusicStatusIndicator = 8,
  EMaxIndicator = 9,
};

inline constexpr INT32 EINDICATOR_BATTERY = 0x1;
inline constexpr INT32 EINDICATOR_EXTBATTERY = 0x2;
inline constexpr INT32 EINDICATOR_MESSAGE = 0x4;
inline constexpr INT32 EINDICATOR_TFLASH = 0x8;
inline constexpr INT32 EINDICATOR_SYNC_BT = 0x10;
inline constexpr INT32 EINDICATOR_3GP = 0x200;
inline constexpr INT32 EINDICATOR_RSSI = 0x400;
inline constexpr INT32 EINDICATOR_MUSICSTATUS = 0x800;
inline constexpr INT32 EINDICATOR_TIME = 0x10000;
inline constexpr INT32 EINDICATOR_SYS_ALL = 0x1FFFF;

enum BT_STATE_INFO : UINT8 {
  EBT_OFF_STATE = 0,
  EBT_BLUE_STATE = 1,
  EBT_RED_STATE = 2,
  EBT_HEADSET_STATE = 3,
  EBT_BLINK_STATE = 4,
};
enum MSG_READ_INFO : UINT8 { EMSG_UN_READ = 0, EMSG_READ = 1 };

// The memory card is present (1) or not (0).
extern INT32 gTflashIStatus;
// Player windows set it so that their child windows show the main window's pictures.
extern bool gIndMainWndFlag;

// What the window framework asks of a window's bar (UIFramework/inc/control_grafix_wnd.h): the
// window's DetachSysIndicator when it closes, and the bar's CommandProc for each message. The
// start-up installs it.
extern const IndicatorBarCalls kIndicatorBarCalls;

// The static picture of one slot.
class CIndicator : public CPictureBoxBase {
 public:
  using CPictureBoxBase::CPictureBoxBase;
  UINT32 nIndex = 0;
};

class CIndicatorContainer : public CAsyncTimer {
 public:
  CIndicatorContainer(CControlGrafixWnd* aWnd, CAsyncTimerContainer* aTContainer);
  ~CIndicatorContainer() override;

  void TimerExpirationRoutineA(UNSIGNED) override {}
  virtual void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);

  void SetData(INT32 aIndicator);
  INT32 GetData() const { return mIndicator; }
  CTRL* PrepareControl(INT32) { return nullptr; }
  void Subscribe(MSEAgent* aSea, INT32 aIndicator);
  void UnSubscribe(MSEAgent* aSea, INT32 aIndicator);
  void UpdateIndicators(INT32 aIndicator, BOOL aBackground);

  void UpdateBatteryIndicator(INT8 aLevel, INT aChargerEvent);
  void UpdateExtBatteryIndicator(INT8 aLevel, INT aConnected);
  void UpdateMessageIndicator(INT8 aKind);
  void UpdateTFlashIndicator(INT8 aState);
  void UpdateBluetoothIndicator(INT8 aState);
  void UpdateSilentModeIndicator(INT8 aMode);

  void CreateIndicator(UINT32 aSlot, INT32 aValue, BOOL aAnimated);
  void DeleteIndicator(UINT32 aSlot);
  void DeleteAllIndicators();
  void StartIndicatorAnimation(UINT32 aSlot);
  void StopIndicatorAnimation(UINT32 aSlot);
  void SetAniImage(UINT32 aSlot, INT32 aLevel);
  IMAGE_INDEX GetImageIndex(UINT32 aSlot, INT32 aValue);
  INT32 GetImageCX(UINT32 aSlot) const;
  INT32 GetImageCY(UINT32 aSlot) const;
  INT32 GetXPosition(UINT32 aSlot) const;

  // The first unread message kind 0 to 6, or 100 when every kind is read.
  static INT8 UnreadMessageKind();

  CIndicator* mSysIndicator[EMaxIndicator] = {};
  CPictureBoxAnimation* mSysIndicatorAnimation[EMaxIndicator] = {};
  CAnimationStruct mSysIndicatorAniStruct[EMaxIndicator] = {};
  UINT32 mXPosition = 317;
  UINT32 mYPosition = 2;
  INT32 mIndicator = 0;
  const INT32 dummysize = 3;
  CControlGrafixWnd* mPWindow;
  bool mIsIPCCmd = false;
  INT8 mPreBatteryLevel = 0;
  INT8 mPreExtBatteryLevel = 0;
  INT8 mMsgType = 100;
  bool mIsMainWnd = false;

 private:
  // Pushes the slot's picture to the screen while a modem-side message is handled.
  void Push(UINT32 aSlot);
  bool HasPicture(UINT32 aSlot) const {
    return mSysIndicator[aSlot] != nullptr || mSysIndicatorAnimation[aSlot] != nullptr;
  }
  // Step 5 and 6 of the battery updates, for either battery slot.
  void ChargeOrShow(UINT32 aSlot, INT8 aLevel, INT8* aPreLevel, const char* aWhat);
};
