# Sourced by the layering checks: the firmware's top-level folders, and their order.
firmware="base NUCLEUS drivers QNV5 FSDB MsgRouter BRISVEL VOZarod usb UIFramework Apps Startup SerialKeyServer"
# The order of the firmware's folders, lowest first: "folder rank". Folders of one rank may
# include each other. base/ is also reached through its own root ("DBGUTL/debug.h"): an include
# whose first name is a folder of base/ counts as base/.
ranks="base 1
NUCLEUS 2
drivers 3
QNV5 4
FSDB 5
MsgRouter 6
VOZarod 7
BRISVEL 8
usb 8
UIFramework 9
Apps 10
Startup 11
SerialKeyServer 11"
