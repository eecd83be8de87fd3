// Message queues: fixed-size or variable-size messages of 32-bit words in a ring the caller
// provides. A variable-size message occupies one word for its size and then its words.
//
// The sender's words are copied out of its memory before anything changes, and a waiting
// receiver is handed its message in a buffer of ours that it copies into its own memory when it
// runs again: a fault on either side's memory is then taken by that side, between services.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/nucleus/kernel.h"

namespace nucleus::detail {

namespace {

struct Queue {
  Queue(NU_QUEUE* c, bool fifo) : cb(c), waiters(fifo, &c->qu_tasks_waiting) {}
  NU_QUEUE* cb;
  WaitQueue waiters;  // receivers while the queue is empty, senders while it is full
};

Queue* queue_of(NU_QUEUE* cb) {
  if (!is_live(cb) || cb->qu_id != QU_QUEUE_ID) return nullptr;
  return static_cast<Queue*>(cb->qu_kernel);
}

UNSIGNED words_needed(const NU_QUEUE* cb, UNSIGNED size) {
  return cb->qu_fixed_size ? size : size + 1;
}

void put_word(NU_QUEUE* cb, UNSIGNED*& at, UNSIGNED w) {
  *at++ = w;
  if (at >= cb->qu_end) at = cb->qu_start;
}

UNSIGNED get_word(NU_QUEUE* cb, UNSIGNED*& at) {
  const UNSIGNED w = *at++;
  if (at >= cb->qu_end) at = cb->qu_start;
  return w;
}

// Stores a message at the back (or the front) of the ring; the caller has checked the room.
void store(NU_QUEUE* cb, const UNSIGNED* msg, UNSIGNED size, bool front) {
  const UNSIGNED need = words_needed(cb, size);
  UNSIGNED* at;
  if (front) {
    const ptrdiff_t ring = cb->qu_end - cb->qu_start;
    ptrdiff_t index = (cb->qu_read - cb->qu_start) - static_cast<ptrdiff_t>(need);
    if (index < 0) index += ring;
    at = cb->qu_start + index;
    cb->qu_read = at;
  } else {
    at = cb->qu_write;
  }
  if (!cb->qu_fixed_size) put_word(cb, at, size);
  for (UNSIGNED i = 0; i < size; ++i) put_word(cb, at, msg[i]);
  if (!front) cb->qu_write = at;
  cb->qu_available -= need;
  ++cb->qu_messages;
}

// Takes the front message out of the ring.
void take(NU_QUEUE* cb, std::vector<UNSIGNED>& out) {
  UNSIGNED* at = cb->qu_read;
  const UNSIGNED size = cb->qu_fixed_size ? cb->qu_message_size : get_word(cb, at);
  out.resize(size);
  for (UNSIGNED i = 0; i < size; ++i) out[i] = get_word(cb, at);
  cb->qu_read = at;
  cb->qu_available += words_needed(cb, size);
  --cb->qu_messages;
}

bool fits(const NU_QUEUE* cb, UNSIGNED size) { return words_needed(cb, size) <= cb->qu_available; }

// After room was made: move the waiting senders' messages in, in their order, while they fit.
void admit_waiting_senders(Queue* q) {
  NU_QUEUE* cb = q->cb;
  while (Task* s = q->waiters.front()) {
    if (!s->sending || !fits(cb, static_cast<UNSIGNED>(s->message.size()))) break;
    store(cb, s->message.data(), static_cast<UNSIGNED>(s->message.size()), s->to_front);
    s->message.clear();
    resume_waiter(s, NU_SUCCESS);
  }
}

STATUS check_send(NU_QUEUE* cb, VOID* message, UNSIGNED size, UNSIGNED suspend) {
  if (!queue_of(cb)) return NU_INVALID_QUEUE;
  if (!message) return NU_INVALID_POINTER;
  if (size == 0 || size > cb->qu_message_size ||
      (cb->qu_fixed_size && size != cb->qu_message_size))
    return NU_INVALID_SIZE;
  if (suspend != NU_NO_SUSPEND && !may_suspend()) return NU_INVALID_SUSPEND;
  return NU_SUCCESS;
}

enum class SendKind { kBack, kFront, kBroadcast };

STATUS send(NU_QUEUE* cb, VOID* message, UNSIGNED size, UNSIGNED suspend, SendKind kind) {
  const KernelCall call;
  if (STATUS s = check_send(cb, message, size, suspend); s != NU_SUCCESS) return s;
  std::vector<UNSIGNED> words(size);
  std::memcpy(words.data(), message, size * sizeof(UNSIGNED));

  Queue* q = queue_of(cb);
  Task* first = q->waiters.front();
  if (first && !first->sending) {
    // Receivers wait only on an empty queue: hand the message over directly.
    do {
      Task* r = q->waiters.front();
      r->message = words;
      resume_waiter(r, NU_SUCCESS);
    } while (kind == SendKind::kBroadcast && q->waiters.front());
    dispatch_if_needed();
    return NU_SUCCESS;
  }
  if (fits(cb, size) && !first) {
    store(cb, words.data(), size, kind == SendKind::kFront);
    return NU_SUCCESS;
  }
  if (suspend == NU_NO_SUSPEND) return NU_QUEUE_FULL;
  Task* t = calling_task();
  t->message = std::move(words);
  t->sending = true;
  t->to_front = kind == SendKind::kFront;
  const STATUS s = suspend_calling(t, NU_QUEUE_SUSPEND, &q->waiters, suspend);
  t->sending = false;
  t->message.clear();
  return s;
}

}  // namespace

void forget_queue(NU_QUEUE* cb) { delete static_cast<Queue*>(cb->qu_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

STATUS NU_Create_Queue(NU_QUEUE* queue, CHAR* name, VOID* start_address, UNSIGNED queue_size,
                       OPTION message_type, UNSIGNED message_size, OPTION suspend_type) {
  const KernelCall call;
  if (!queue || is_live(queue)) return NU_INVALID_QUEUE;
  if (!start_address) return NU_INVALID_MEMORY;
  if (message_type != NU_FIXED_SIZE && message_type != NU_VARIABLE_SIZE)
    return NU_INVALID_MESSAGE;
  if (suspend_type != NU_FIFO && suspend_type != NU_PRIORITY) return NU_INVALID_SUSPEND;
  // Room for at least one largest message, with its size word when sizes vary.
  const uint64_t largest = message_type == NU_FIXED_SIZE ? message_size : uint64_t{message_size} + 1;
  if (queue_size == 0 || message_size == 0 || largest > queue_size) return NU_INVALID_SIZE;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(queue, 0, sizeof *queue);
  std::memcpy(queue->qu_name, copied, sizeof copied);
  queue->qu_fixed_size = message_type == NU_FIXED_SIZE ? NU_TRUE : NU_FALSE;
  queue->qu_fifo_suspend = suspend_type == NU_FIFO ? NU_TRUE : NU_FALSE;
  queue->qu_queue_size = queue_size;
  queue->qu_message_size = message_size;
  queue->qu_available = queue_size;
  queue->qu_start = static_cast<UNSIGNED*>(start_address);
  queue->qu_end = queue->qu_start + queue_size;
  queue->qu_read = queue->qu_start;
  queue->qu_write = queue->qu_start;
  queue->qu_kernel = new Queue(queue, suspend_type == NU_FIFO);
  queue->qu_id = QU_QUEUE_ID;
  k.live.insert(queue);
  k.queues.push_back(queue);
  return NU_SUCCESS;
}

STATUS NU_Delete_Queue(NU_QUEUE* queue) {
  const KernelCall call;
  Queue* q = queue_of(queue);
  if (!q) return NU_INVALID_QUEUE;
  resume_all(q->waiters, NU_QUEUE_DELETED);
  forget(kernel().queues, queue);
  queue->qu_id = 0;
  queue->qu_kernel = nullptr;
  delete q;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Reset_Queue(NU_QUEUE* queue) {
  const KernelCall call;
  Queue* q = queue_of(queue);
  if (!q) return NU_INVALID_QUEUE;
  resume_all(q->waiters, NU_QUEUE_RESET);
  queue->qu_read = queue->qu_write = queue->qu_start;
  queue->qu_available = queue->qu_queue_size;
  queue->qu_messages = 0;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Send_To_Queue(NU_QUEUE* queue, VOID* message, UNSIGNED size, UNSIGNED suspend) {
  return send(queue, message, size, suspend, SendKind::kBack);
}

STATUS NU_Send_To_Front_Of_Queue(NU_QUEUE* queue, VOID* message, UNSIGNED size,
                                 UNSIGNED suspend) {
  return send(queue, message, size, suspend, SendKind::kFront);
}

STATUS NU_Broadcast_To_Queue(NU_QUEUE* queue, VOID* message, UNSIGNED size, UNSIGNED suspend) {
  return send(queue, message, size, suspend, SendKind::kBroadcast);
}

STATUS NU_Receive_From_Queue(NU_QUEUE* queue, VOID* message, UNSIGNED size,
                             UNSIGNED* actual_size, UNSIGNED suspend) {
  const KernelCall call;
  Queue* q = queue_of(queue);
  if (!q) return NU_INVALID_QUEUE;
  if (!message || !actual_size) return NU_INVALID_POINTER;
  if (size == 0 || (queue->qu_fixed_size && size != queue->qu_message_size))
    return NU_INVALID_SIZE;
  if (suspend != NU_NO_SUSPEND && !may_suspend()) return NU_INVALID_SUSPEND;

  std::vector<UNSIGNED> got;
  if (queue->qu_messages > 0) {
    take(queue, got);
    admit_waiting_senders(q);
  } else if (Task* s = q->waiters.front(); s && s->sending) {
    // Only a queue too small for the sender's message can be empty with senders waiting.
    got = std::move(s->message);
    resume_waiter(s, NU_SUCCESS);
  } else {
    if (suspend == NU_NO_SUSPEND) return NU_QUEUE_EMPTY;
    Task* t = calling_task();
    t->sending = false;
    const STATUS status = suspend_calling(t, NU_QUEUE_SUSPEND, &q->waiters, suspend);
    if (status != NU_SUCCESS) return status;
    got = std::move(t->message);
    t->message.clear();
  }
  // A message longer than the caller's buffer is cut to it rather than overrun it.
  const UNSIGNED n = std::min<UNSIGNED>(static_cast<UNSIGNED>(got.size()), size);
  std::memcpy(message, got.data(), n * sizeof(UNSIGNED));
  *actual_size = n;
  dispatch_if_needed();
  return NU_SUCCESS;
}

UNSIGNED NU_Established_Queues(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().queues.size());
}

STATUS NU_Queue_Information(NU_QUEUE* queue, CHAR* name, VOID** start_address,
                            UNSIGNED* queue_size, UNSIGNED* available, UNSIGNED* messages,
                            OPTION* message_type, UNSIGNED* message_size, OPTION* suspend_type,
                            UNSIGNED* tasks_waiting, NU_TASK** first_task) {
  const KernelCall call;
  Queue* q = queue_of(queue);
  if (!q) return NU_INVALID_QUEUE;
  if (name) std::memcpy(name, queue->qu_name, NU_MAX_NAME);
  if (start_address) *start_address = queue->qu_start;
  if (queue_size) *queue_size = queue->qu_queue_size;
  if (available) *available = queue->qu_available;
  if (messages) *messages = queue->qu_messages;
  if (message_type) *message_type = queue->qu_fixed_size ? NU_FIXED_SIZE : NU_VARIABLE_SIZE;
  if (message_size) *message_size = queue->qu_message_size;
  if (suspend_type) *suspend_type = queue->qu_fifo_suspend ? NU_FIFO : NU_PRIORITY;
  if (tasks_waiting) *tasks_waiting = static_cast<UNSIGNED>(q->waiters.size());
  if (first_task) *first_task = q->waiters.empty() ? nullptr : q->waiters.front()->cb;
  return NU_SUCCESS;
}

UNSIGNED NU_Queue_Pointers(NU_QUEUE** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().queues, pointer_list, maximum_pointers);
}
