// A message on its way to subscribers: categories, a routing value and a payload buffer. The
// same five words are what a subscriber's queue receives; each queue subscriber gets its own
// payload copy and frees it with deleteData.

#pragma once

#include "base/types.h"

class PublishMessage {
 public:
  PublishMessage() = default;
  // Routing 0; the buffer is copied as setData does.
  PublishMessage(UINT32 main, UINT8 sub, UINT32 size, const UINT8* buffer);

  UINT32 getMainEvent() const { return mainEvent; }
  UINT8 getSubEvent() const { return static_cast<UINT8>(subEvent); }
  INT32 getRoutingInfo() const { return routingInfo; }
  UINT8* getData() const { return U32_TO_PTR(UINT8*, data); }
  UINT32 getSize() const { return size; }
  void setMainEvent(UINT32 main) { mainEvent = main; }
  void setSubEvent(UINT8 sub) { subEvent = sub; }
  void setRoutingInfo(INT32 routing) { routingInfo = routing; }
  // A non-null buffer of at least one byte is copied into a new array; otherwise nothing.
  void setData(const UINT8* buffer, UINT32 bytes);
  void deleteData();

  UINT32 mainEvent = 0;
  UINT32 subEvent = 0;  // one byte on the link, the low byte of a whole word here
  INT32 routingInfo = 0;
  UINT32 data = 0;      // the payload's address
  UINT32 size = 0;
};
static_assert(sizeof(PublishMessage) == 5 * sizeof(UINT32));
