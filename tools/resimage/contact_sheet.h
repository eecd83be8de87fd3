// The contact sheet: every picture of a manifest with its name, in one PNG, to look at.

#pragma once

#include <string>
#include <vector>

#include "tools/resimage/manifest.h"

namespace resimage {

// Writes the sheet to `path`; see-through pixels show as a grey checkerboard. Returns false
// with a message when the file cannot be written.
bool write_contact_sheet(const Manifest& manifest, const std::string& path, std::string* error);

}  // namespace resimage
