// The modem side's notices of a drive's media library being rebuilt (a card changed or
// formatted, a USB session ended): target 0 the phone's drive, 1 the card. The file server,
// the USB mode manager and the application manager send them.

#pragma once

void notifyDbUpdateStart(int aDBTarget);
void notifyDbUpdateCompleted(int aDBTarget);
