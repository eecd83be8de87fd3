// STAND-IN for CAppMsgTask::DisplayWattingDlg: delete this file when the database update
// coordination work brings it.

#include "pending/issue30_standin.h"

int& pending::waiting_dialog_shows() {
  static int shows = 0;
  return shows;
}

void DisplayWattingDlg() { ++pending::waiting_dialog_shows(); }
