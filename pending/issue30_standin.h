// STAND-IN for the application manager's part that shows its memory-card update dialog again:
// delete this file when the database update coordination work brings CAppMsgTask::DisplayWattingDlg.

#pragma once

// The manager's memory-card update dialog shown again when it was recorded but is no longer open.
// The stand-in only counts the calls (pending::waiting_dialog_shows).
void DisplayWattingDlg();
namespace pending {
int& waiting_dialog_shows();
}  // namespace pending
