// The Bluetooth manager. The radio and its profiles run on the modem side; this processor keeps
// two views of the link: what the modem side last reported (m_nCpStatus) and what its
// notifications have told us (m_nApStatus). The manager moves the sound between the phone and
// a stereo headset through the audio manager and sends our requests (connect or disconnect the
// headset, answer a confirmation) to the modem side. No lock: the modem link's handler task
// writes the status words whole and the players read them.

#pragma once

#include "base/types.h"

// Remote-control keys of the headset, as the players receive them.
inline constexpr int VOLUME_UP_THROUGH = 65;
inline constexpr int VOLUME_DOWN_THROUGH = 66;
inline constexpr int PLAY_PASS_THROUGH = 68;
inline constexpr int STOP_PASS_THROUGH = 69;
inline constexpr int PAUSE_PASS_THROUGH = 70;
inline constexpr int REWIND_PASS_THROUGH = 72;
inline constexpr int FAST_FOR_PASS_THROUGH = 73;
inline constexpr int FORWARD_PASS_THROUGH = 75;
inline constexpr int BACKWARD_PASS_THROUGH = 76;
inline constexpr int FF_REW_KEY_RELEASE = 255;
inline constexpr int MAX_BT_DEVICE_NAME = 33;

class CBluetoothManager {
 public:
  enum : UINT16 {
    BT_STATUS_DEACTIVATE = 0,
    BT_STATUS_ACTIVATE = 1,
    BT_STATUS_AV_CONNECT = 2,   // stereo headset
    BT_STATUS_AG_CONNECT = 4,   // hands-free
    BT_STATUS_RESERVED = 8,
    BT_STATUS_FTS_CONNECT = 16, // file transfer
    BT_STATUS_UNKNOWN_CONNECT_1 = 32,
    BT_STATUS_UNKNOWN_CONNECT_2 = 64,
    BT_STATUS_UNKNOWN_CONNECT_3 = 128,
  };
  enum : INT32 {
    BT_ERROR_NONE = 0,
    BT_ERROR_NOT_ACTIVATED = -1,
    BT_ERROR_AV_NOT_CONNECTED = -2,
    BT_ERROR_AG_NOT_CONNECTED = -3,
    BT_ERROR_AV_ALREADY_CONNECTED = -4,
    BT_ERROR_AG_ALREADY_CONNECTED = -5,
    BT_ERROR_STATUS_NOT_MATCHED = -10,
    BT_ERROR_AV_HOLD_MODE = -20,
    BT_ERROR_IPC_PROBLEM = -100,
  };

  CBluetoothManager();
  ~CBluetoothManager();

  void SetStatus(UINT16 status);  // the modem side's status message
  void NotifyAGConnect();
  void NotifyAGDisconnect();
  void NotifyAVConnect();
  void NotifyAVDisconnect();

  bool IsAVConnected();
  INT32 ConnectAV();
  INT32 DisconnectAV();
  void ResponseConfirmEvent(bool yes);

  void SetAVHoldMode(bool hold);  // while set, disconnecting the headset is refused
  void SetAVRCMode(bool on);
  bool GetAVRCMode();

  UINT16 m_nCpStatus;
  UINT16 m_nApStatus;
  bool m_bAVHoldMode;
  bool m_bAVRCMode;

 private:
  INT32 SendRequest(UINT8 sub, UINT8 data);
  void MismatchWarning();
  void SoundBackToPhone();
};

extern CBluetoothManager TheBluetooth;

// What the manager asks of the applications, installed by the start-up: whether the application
// in front takes its sound to a newly connected headset (the players and the album do). Until
// it is installed no application does.
struct BluetoothHooks {
  bool (*soundFollowsHeadset)();
};
void Bluetooth_InstallHooks(const BluetoothHooks& hooks);
