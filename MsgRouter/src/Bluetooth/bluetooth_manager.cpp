// The Bluetooth manager. The two views of the headset can part: a notification lost on the
// link, or a status word that claims what was never notified. Whichever way they part, the
// mismatch is logged and this side follows the modem side's word; a word from the other
// processor never stops this one.

#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"

#include "base/DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "MsgRouter/inc/msgrouter.h"

CBluetoothManager TheBluetooth INIT_ORDER(INIT_PRIO_BLUETOOTH);

namespace {

constexpr UINT32 kBluetoothRequest = 0x20;
constexpr UINT8 kSubConnectAV = 3;
constexpr UINT8 kSubDisconnectAV = 4;
constexpr UINT8 kSubConfirm = 6;

constexpr UINT16 kAV = CBluetoothManager::BT_STATUS_AV_CONNECT;
constexpr UINT16 kAG = CBluetoothManager::BT_STATUS_AG_CONNECT;

bool NoApplication() { return false; }

BluetoothHooks gHooks = {NoApplication};

}  // namespace

void Bluetooth_InstallHooks(const BluetoothHooks& hooks) {
  if (hooks.soundFollowsHeadset != nullptr) gHooks.soundFollowsHeadset = hooks.soundFollowsHeadset;
}

CBluetoothManager::CBluetoothManager()
    : m_nCpStatus(0), m_nApStatus(0), m_bAVHoldMode(false), m_bAVRCMode(false) {}

CBluetoothManager::~CBluetoothManager() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::~CBluetoothManager()");
}

INT32 CBluetoothManager::SendRequest(UINT8 sub, UINT8 data) {
  const UINT8 msg[6] = {static_cast<UINT8>(kBluetoothRequest),
                        static_cast<UINT8>(kBluetoothRequest >> 8),
                        static_cast<UINT8>(kBluetoothRequest >> 16),
                        static_cast<UINT8>(kBluetoothRequest >> 24),
                        sub,
                        data};
  return SendMessage(msg, sizeof msg);
}

void CBluetoothManager::MismatchWarning() {
  DBG_LINE(KBLUETOOTH, "[BT][WARN] BT status is not matched. (CP:%04x, AP:%04x)", m_nCpStatus,
           m_nApStatus);
}

void CBluetoothManager::SoundBackToPhone() {
  if (TheSuperPage.BtAVAudioPath) TheAudioManager.SetBluetooth(false);
}

void CBluetoothManager::SetStatus(UINT16 status) {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::SetStatus(%04x)", status);
  m_nCpStatus = status;
}

void CBluetoothManager::NotifyAGConnect() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::NotifyAGConnect()");
  m_nApStatus |= kAG;
}

void CBluetoothManager::NotifyAGDisconnect() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::NotifyAGDisconnect()");
  m_nApStatus &= static_cast<UINT16>(~kAG);
}

// Only the players and the album move their sound to a newly connected headset; elsewhere
// the sound stays on the phone until a player asks.
void CBluetoothManager::NotifyAVConnect() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::NotifyAVConnect()");
  m_nApStatus |= kAV;
  if (!gHooks.soundFollowsHeadset()) return;
  if (!TheSuperPage.BtAVAudioPath) {
    TheAudioManager.SetBluetooth(true);
  } else {
    DBG_LINE(KCOMMON, "[BT] AV connected -> But it was already connected.");
  }
}

void CBluetoothManager::NotifyAVDisconnect() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::NotifyAVDisconnect()");
  if (TheSuperPage.BtAVAudioPath) {
    // Content would burst out of the loudspeaker: it is muted before the sound comes back.
    const int available = TheAudioManager.IsAvailable();
    if (available == AUDIO_ERR_MoviePlaying || available == AUDIO_ERR_MusicPlaying ||
        available == AUDIO_ERR_DVBHPlaying) {
      TheAudioManager.SetMute(true);
    }
    TheAudioManager.SetBluetooth(false);
  } else {
    DBG_LINE(KCOMMON, "[BT] AV disconnected -> But audio path was already changed to phone.");
  }
  m_nApStatus &= static_cast<UINT16>(~kAV);
}

bool CBluetoothManager::IsAVConnected() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::IsAVConnected()");
  if (m_nCpStatus & kAV) {
    if (m_nApStatus & kAV) return true;
    // The modem side owns the radio, so its word wins: this side takes the headset as
    // connected (as a connect request in the same state does) and the caller goes on from there.
    DBG_LINE(KBLUETOOTH, "[ERROR] BT status is not matched. (CP:%04x, AP:%04x)", m_nCpStatus,
             m_nApStatus);
    m_nApStatus |= kAV;
    return true;
  }
  if (m_nApStatus & kAV) {
    MismatchWarning();
    SoundBackToPhone();
    m_nApStatus &= static_cast<UINT16>(~kAV);
  }
  return false;
}

INT32 CBluetoothManager::ConnectAV() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::ConnectAV()");
  if (m_nCpStatus & kAV) {
    if (m_nApStatus & kAV) {
      DBG_LINE(KBLUETOOTH, "[BT][WARN] AV is already connected.");
      return BT_ERROR_AV_ALREADY_CONNECTED;
    }
    MismatchWarning();
    SendRequest(kSubConnectAV, 1);
    m_nApStatus |= kAV;
    return BT_ERROR_STATUS_NOT_MATCHED;
  }
  // The status bit comes later, with the modem side's notification.
  const int sent = SendRequest(kSubConnectAV, 1);
  if (sent == 0) return BT_ERROR_NONE;
  DBG_LINE(KBLUETOOTH, "[BT][ERROR] ipc fail. (%d)", sent);
  return BT_ERROR_IPC_PROBLEM;
}

INT32 CBluetoothManager::DisconnectAV() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::DisconnectAV()");
  if (m_bAVHoldMode) {
    DBG_LINE(KBLUETOOTH, "[BT] AV hold mode.");
    return BT_ERROR_AV_HOLD_MODE;
  }
  if (m_nCpStatus & kAV) {
    SoundBackToPhone();
    const int sent = SendRequest(kSubDisconnectAV, 1);
    if (sent == 0) return BT_ERROR_NONE;
    DBG_LINE(KBLUETOOTH, "[BT][ERROR] ipc fail. (%d)", sent);
    return BT_ERROR_IPC_PROBLEM;
  }
  if (m_nApStatus & kAV) {
    MismatchWarning();
    SoundBackToPhone();
    m_nApStatus &= static_cast<UINT16>(~kAV);
    return BT_ERROR_STATUS_NOT_MATCHED;
  }
  DBG_LINE(KBLUETOOTH, "[BT][WARN] AV is not connected.");
  return BT_ERROR_AV_NOT_CONNECTED;
}

void CBluetoothManager::ResponseConfirmEvent(bool yes) {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::ResponseConfirmEvent(%d)", yes ? 1 : 0);
  SendRequest(kSubConfirm, yes ? 1 : 0);
}

void CBluetoothManager::SetAVHoldMode(bool hold) {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::SetAVHold(%d)", hold ? 1 : 0);
  m_bAVHoldMode = hold;
}

void CBluetoothManager::SetAVRCMode(bool on) {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::SetAVRCMode(%d)", on ? 1 : 0);
  m_bAVRCMode = on;
}

bool CBluetoothManager::GetAVRCMode() {
  DBG_LINE(KBLUETOOTH, "[BT] CBluetoothManager::GetAVRCMode(%d)", m_bAVRCMode ? 1 : 0);
  return m_bAVRCMode;
}
