// The PC's servers for host programs (the NBD export, the USB/IP device): a unix socket made
// anew at a path, served one client after the other from a thread of its own. The accept is
// polled so that stop() is heard, and stop() shuts an open client's connection down. Also the
// whole-buffer reads and writes and the big-endian fields their protocols are written with.

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace pchost {

// Write or read all `n` bytes; false when the peer has gone.
bool full_write(int fd, const void* data, size_t n);
bool full_read(int fd, void* data, size_t n);

class SocketServer {
 public:
  // `client` serves one accepted connection; it returns true when the server is to close it,
  // false when it has closed it itself.
  explicit SocketServer(std::function<bool(int fd)> client) : client_(std::move(client)) {}
  ~SocketServer() { stop(); }
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  bool start(const std::string& path, std::string* why);
  void stop();
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  void serve();

  std::function<bool(int fd)> client_;
  std::string path_;
  int listen_fd_ = -1;
  std::atomic<int> client_fd_{-1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace pchost
