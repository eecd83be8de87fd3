// Who holds the fixed SDRAM areas of base/base/memory_map.h now. A holder claims its areas
// before it writes them and gives them back when it is done; a claim while another holder
// keeps an area it needs is refused, so two holders never write the same bytes. The
// applications' holders are held for as long as their application runs, which the
// application manager reports through the query start-up installs; a session or a kit that
// starts beside an application claims for itself.
//
// Everything here runs without a kernel call, so a claim and the test before it are one step
// that no other task can cut in two.

#pragma once

#include "base/base/memory_map.h"
#include "base/types.h"

// The holders of the running applications (the manager's answer); none until installed.
using RunningApplicationHolders = UINT32 (*)();
void InstallRunningApplicationHolders(RunningApplicationHolders query);

// Every holder holding now: the claims and the running applications'.
UINT32 SdramAreasHeld();
// The holders, other than those of `holders`, that hold an area one of `holders` needs.
UINT32 SdramAreasInTheWay(UINT32 holders);
// Takes the areas of `holders` for them: 0 when they are theirs, else the holders in the way
// (and nothing is taken).
UINT32 ClaimSdramAreas(UINT32 holders);
void ReleaseSdramAreas(UINT32 holders);
// The name of the first holder of `holder` for a log line ("MTP session", "documents viewer").
const char* SdramHolderName(UINT32 holder);

// Whether an application whose areas are `holders` may start now: false while a holder that
// is no application (an MTP session) keeps one of its areas. The other applications' holders
// do not count: the manager ends the running application before it starts the next.
inline bool AppMayStart(UINT32 holders) { return (SdramAreasInTheWay(holders) & ~kApplicationHolders) == 0; }
