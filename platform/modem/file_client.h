// The modem side's file service: as a client it runs the console's file commands against the
// application processor's file server (lists, whole-file transfers in 512 KB pieces through the
// file-transfer window, delete, rename, copy, folders, status, memory status, format) and prints each
// reply decoded; as a server it keeps files in a host folder ("serve DIR") that the
// application processor opens, seeks, reads and closes with its remote-file requests, the data
// going into the window at the address each request names.
//
// Wire formats only: a command is a message (32, sub, payload), a reply (4, sub, payload); paths
// are UTF-16LE with a 16-bit terminator, integers little-endian. The window is host memory of
// the 2 MB from 0x1180000. One command runs at a time; everything happens when a console line
// or a message arrives, so the client lives on the machine's clock like the rest of the peer.

#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/modem/link_peer.h"

namespace modem {

class FileClient {
 public:
  static constexpr uint32_t kWindowBase = 0x1180000;
  static constexpr uint32_t kWindowSize = 0x200000;
  static constexpr uint32_t kReceiveArea = 0x1180000;
  static constexpr uint32_t kSendArea = 0x1200000;
  static constexpr uint32_t kPiece = 0x80000;

  using SendFn = std::function<void(const Message&)>;
  using SayFn = std::function<void(const std::string&)>;

  using ClockFn = std::function<uint64_t()>;  // simulated nanoseconds

  FileClient(SendFn send, SayFn say) : send_(std::move(send)), say_(std::move(say)) {}
  // Transfers say how long they took on this clock.
  void set_clock(ClockFn clock) { clock_ = std::move(clock); }
  ~FileClient();
  void set_window(uint8_t* window) { window_ = window; }

  // A console command of the file service; false when `command` is none of them.
  bool command(const std::string& command, const std::vector<std::string>& args);
  // A message from the application processor; false when it is not the file service's.
  bool on_message(const Message& m);
  bool busy() const { return kind_ != Kind::kIdle; }
  // Remote-file answers are held back (a modem side that does not answer in time) until
  // released; released, the held ones go out in order.
  void hold_answers(bool hold);

  static std::vector<uint8_t> wide(const std::string& path);  // with its terminator
  static std::string narrow(const std::vector<uint8_t>& bytes, size_t at, size_t* after);

  static void help(const SayFn& say);

 private:
  enum class Kind { kIdle, kList, kSize, kGet, kPut, kConfirm, kStat, kDetails, kDf, kFormat, kCopySize, kCopy };

  void start(Kind kind, uint8_t sub, std::vector<uint8_t> payload);
  void finish(const std::string& line);
  bool reply(const Message& m);
  bool serve(const Message& m);
  void answer(int32_t handle, int32_t result);
  uint8_t* at(uint32_t address, uint32_t size) const;
  bool place_next_piece();
  void close_file(bool keep);
  std::string list_text(uint32_t base, uint32_t length) const;

  std::string took() const;

  SendFn send_;
  SayFn say_;
  ClockFn clock_;
  uint64_t started_ = 0;
  uint8_t* window_ = nullptr;
  Kind kind_ = Kind::kIdle;
  std::string what_;                 // the command, for its result line
  std::string host_file_;            // get's target, put's source
  // The host file a transfer reads its pieces from (put) or writes them to (get, under a
  // temporary name until the last piece is in): the window is its only other copy.
  std::FILE* file_ = nullptr;
  std::string part_;                 // get's temporary file
  std::vector<uint8_t> get_path_;    // the wide path of a get, once its size is known
  std::vector<uint8_t> copy_;        // the two-path payload of a copy, once its size is known
  uint32_t size_ = 0;
  uint32_t placed_ = 0;              // put: bytes placed so far
  uint32_t waits_ = 0;               // pieces still to be confirmed in the middle
  bool card_df_ = false;

  std::string served_;               // the host folder of "serve"
  std::map<int32_t, std::FILE*> open_;
  int32_t next_handle_ = 1;
  bool hold_ = false;
  std::vector<Message> held_;
};

}  // namespace modem
