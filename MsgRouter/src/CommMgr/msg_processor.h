// The system message processor: what the phone as a whole does with the modem side's common
// events (lock key and cover, language, ear jack and TV cable, USB mode, clock, audio path and
// amplifiers, the modem side's screen streaming, Bluetooth notices, touch keys, debug level,
// a forced panic). The subscription agent runs it with "EHLOCK" held, before the same message
// goes on to the subscribers.
//
// Every message's payload is checked against what its handling reads: a short one is logged
// and dropped, never read past its end.

#pragma once

#include "base/types.h"

class MsgProcessor {
 public:
  using Hook = void (*)();

  static MsgProcessor* Instance();

  void handleEvent(UINT32 main, UINT8 sub, const UINT8* payload, UINT32 size);
  // Called for a common event that has no handling of its own (pairs added with
  // SEAgent::registerCommonEvent, the modem side's sleep notice).
  void setFunctionPtr(Hook hook) { funcPtr = hook; }
  void resetFunctionPtr() { funcPtr = nullptr; }

  // The longest version text the reply's buffer holds; a longer one is cut there.
  static constexpr UINT32 kVersionChars = 21;
  // The TV cable's handling waits for the camera's loading in steps of this many ticks, at most
  // this many steps, with "EHLOCK" released while it sleeps.
  static constexpr UNSIGNED kCameraPollTicks = 10;
  static constexpr int kCameraPolls = 100;

  Hook funcPtr = nullptr;

 private:
  MsgProcessor() = default;
};

// The handlers, one per message kind; `p` holds at least the bytes the kind needs.
namespace msgproc {
void LockKeyControl(UINT16 value);
void hallSensingControl(UINT8 state);
void languageControl(UINT8 cp_language);
void debugLevelControl(UINT8 level);
void ExternalEventControl(UINT8 event, UINT8 key);
void versionControl();
void timeControl(const UINT8* p);
void AudioAmpNotify(UINT8 value);
void AudioAmpControl(UINT8 value);
void AudioPathControl(UINT8 path);
void touchKeyPTE(const UINT8* p, UINT8 sub);
}  // namespace msgproc

// What the processor hands on to the layers above it, installed by the start-up: the modem
// side's USB messages to the USB mode manager (the mode chosen for the connected cable, the
// setting's change, the cable's end, the PC companion's connection, the Bluetooth serial
// port's state), the library's notice after a language message (whether the code page
// changed), the application interface's LCD request (it passes only while this processor has
// the display) and the TV cable's change to the camera. A member left null drops what it
// would be handed.
struct MsgProcessorHooks {
  void (*usb_mode_chosen)(UINT8 mode);
  void (*usb_setting_changed)(UINT8 mode);
  void (*usb_cable_out)();
  void (*pc_companion)(UINT8 state);
  void (*bt_serial_port)(UINT8 state);
  void (*library_notice)(bool codepage_changed);
  void (*request_lcd)(UINT32 status);
  void (*camera_tv_cable)(bool in);
};
void MsgProcessor_InstallHooks(const MsgProcessorHooks& hooks);
