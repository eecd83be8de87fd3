// The modem link as the layers below it reach it: sending a record to the modem side and
// subscribing a task's queue or event group to the modem side's messages. The modem link sits
// above the drivers that use it, so it fills this port in (the start-up installs the modem
// link's port first thing); until then a send fails as on a link that is not connected and a
// subscription is dropped.
//
// The records and their categories are the modem link's own: main category (u32,
// little-endian), sub category (one byte), payload, with the numbers of ipc_categories.h; a
// subscribed queue receives five-word PublishMessage records (publish_message.h).

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// One category a task subscribes to: sub 0 takes every category whose bit is set in main.
struct ModemCategory {
  UINT32 main;
  UINT8 sub;
};

struct ModemPort {
  // 0 when the record went, -1 when it did not (see SendMessage in the modem link).
  int (*send)(const void* message, UINT32 size);
  // Registers the queue or the group with the subscription agent once, then subscribes it to
  // each category, in their order. The registration lasts as long as the task.
  void (*subscribe_queue)(NU_QUEUE* queue, const ModemCategory* categories, UINT32 count);
  void (*subscribe_group)(NU_EVENT_GROUP* group, const ModemCategory* categories, UINT32 count);
};

// Every member set; a later install replaces the earlier one.
void ModemPort_Install(const ModemPort& port);
int ModemPort_Send(const void* message, UINT32 size);
void ModemPort_Subscribe(NU_QUEUE* queue, const ModemCategory* categories, UINT32 count);
void ModemPort_Subscribe(NU_EVENT_GROUP* group, const ModemCategory* categories, UINT32 count);
template <UINT32 N>
void ModemPort_Subscribe(NU_QUEUE* queue, const ModemCategory (&categories)[N]) {
  ModemPort_Subscribe(queue, categories, N);
}
template <UINT32 N>
void ModemPort_Subscribe(NU_EVENT_GROUP* group, const ModemCategory (&categories)[N]) {
  ModemPort_Subscribe(group, categories, N);
}
