// Where the wide-text drawing joins the toolkit. Until it is built, the toolkit's own
// fixed-cell drawing stays in place.

#include "Apps/Common/inc/grafix_system.h"

INT32 CharCountComposite = 0;

void InstallTextDrawing() {}
