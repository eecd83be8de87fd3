// The modem side's named console events: what a person does on the modem side (a call comes
// in, an alarm rings, the battery runs low, the TV cable goes in), each as the message or
// messages the modem side sends the application processor for it. "help" lists them with
// their bytes.

#pragma once

#include <string>
#include <vector>

#include "platform/modem/link_peer.h"

namespace modem {

struct ConsoleEvent {
  const char* name;
  const char* args;   // as "help" shows them
  const char* bytes;  // main, sub and payload, as "help" shows them
  // The messages for the arguments; false with the reason for arguments that do not fit.
  bool (*build)(const std::vector<std::string>& args, std::vector<Message>* out, std::string* why);
};

const std::vector<ConsoleEvent>& console_events();

// The event named by words[0], built from the rest; false with the reason when it is not one
// (found tells an unknown name from bad arguments).
bool build_console_event(const std::vector<std::string>& words, std::vector<Message>* out,
                         std::string* why, bool* found);

// "YYYY-MM-DD HH:MM:SS" as the time message's six 16-bit fields.
bool time_payload(const std::string& date, const std::string& clock, std::vector<uint8_t>* out);

}  // namespace modem
