// STAND-IN, replaced by the grid data (GridDrawingType) and the list rows and grids that own
// gExpandedListGrid. Delete this file when they reach main.

#pragma once

#include "base/types.h"

enum GridDrawingType : UINT8 {
  EAlbum4X3 = 0,
  EAlbum3X2 = 1,
  EAlbumFilmStrip1X3 = 2,
  EAlbumList1X3 = 3,
  EDeleteAdd = 4,
  EDeleteAdd1X3 = 5,
  ECamera = 6,
  EEmbeddedAlbum4X3 = 7,
  EAlbumArt1X3 = 8,
};

// Set while a list row shows its sub grid in the large form.
extern bool gExpandedListGrid;
