// STAND-IN, replaced by the list rows and grids that own gExpandedListGrid. Delete this file
// when they reach main.

#include "pending/issue28_standin.h"

bool gExpandedListGrid = false;
