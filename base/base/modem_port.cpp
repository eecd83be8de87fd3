#include "base/modem_port.h"

namespace {

ModemPort installed{};

}  // namespace

void ModemPort_Install(const ModemPort& port) { installed = port; }

int ModemPort_Send(const void* message, UINT32 size) {
  return installed.send ? installed.send(message, size) : -1;
}

void ModemPort_Subscribe(NU_QUEUE* queue, const ModemCategory* categories, UINT32 count) {
  if (installed.subscribe_queue) installed.subscribe_queue(queue, categories, count);
}

void ModemPort_Subscribe(NU_EVENT_GROUP* group, const ModemCategory* categories, UINT32 count) {
  if (installed.subscribe_group) installed.subscribe_group(group, categories, count);
}
