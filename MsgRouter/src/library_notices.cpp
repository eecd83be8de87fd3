#include "MsgRouter/inc/library_notices.h"

#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/types.h"

namespace {

// {system control, 0, 0, 0, USB library update, 0 start / 1 end, target}
void Notice(UINT8 phase, int target) {
  const UINT8 message[7] = {static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL), 0, 0, 0,
                            IPC_SEND_SUB_CMD_USB_DB_UPDATE, phase, static_cast<UINT8>(target)};
  SendMessage(message, sizeof message);
}

}  // namespace

void notifyDbUpdateStart(int aDBTarget) { Notice(0, aDBTarget); }
void notifyDbUpdateCompleted(int aDBTarget) { Notice(1, aDBTarget); }
