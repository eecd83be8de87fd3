// Test hook of the document kit: the configuration calls a live kit receives (registrations,
// locale and settings), one text a call, so a test can compare the platform's order.

#pragma once

#include <string>
#include <vector>

namespace dockit {

// Appends each configuration call to *calls from now on ("PicselLocale_set en-gb",
// "PicselConfig_setInt FV_bgColour 0", "Picsel_Font_Register_zhcn"); null stops following.
void FollowConfigCalls(std::vector<std::string>* calls);

}  // namespace dockit
