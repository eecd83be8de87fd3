// Host ends of the simulated UARTs: file descriptors, a reader thread, and a self-pipe that
// stops it.

#include "sim/host_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace phonesim {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes what the descriptor takes now; the rest is dropped rather than waited for.
void write_some(int fd, const uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

// The common part: an output descriptor, an optional input descriptor read on a thread.
class FdPort : public HostPort {
 public:
  // `held` is a descriptor kept open for as long as the port lives, then closed.
  FdPort(int out_fd, int in_fd, bool own_out, bool own_in, std::string where, int held = -1)
      : out_(out_fd),
        in_(in_fd),
        own_out_(own_out),
        own_in_(own_in),
        where_(std::move(where)),
        held_(held) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  }

  ~FdPort() override {
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    if (reader_.joinable()) reader_.join();
    close_fd(stop_[0]);
    close_fd(stop_[1]);
    if (own_out_) close_fd(out_);
    if (own_in_ && in_ != out_) close_fd(in_);
    close_fd(held_);
  }

  void write(const uint8_t* data, std::size_t n) override {
    if (out_ >= 0) write_some(out_, data, n);
  }

  void start_input(Input input) override {
    if (in_ < 0 || stop_[0] < 0) return;
    reader_ = std::thread([this, input = std::move(input)] { read_loop(input); });
  }

  std::string where() const override { return where_; }

 private:
  void read_loop(const Input& input) {
    for (;;) {
      pollfd fds[2] = {{in_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (fds[0].revents & POLLIN) {
        uint8_t buf[256];
        const ssize_t n = ::read(in_, buf, sizeof buf);
        if (n > 0) input(std::vector<uint8_t>(buf, buf + n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) return;
      } else if (fds[0].revents & (POLLHUP | POLLERR)) {
        // A pseudo-terminal whose last reader left: wait a little for the next one.
        ::poll(fds + 1, 1, 100);
        if (fds[1].revents) return;
      }
    }
  }

  int out_;
  int in_;
  bool own_out_;
  bool own_in_;
  std::string where_;
  int held_;
  int stop_[2] = {-1, -1};
  std::thread reader_;
};

// A TCP server on the loopback interface; the client of the moment gets the output. The port
// listens and accepts from its creation, before the board has set up the console's reader:
// what a client sends meanwhile waits for the reader instead of being lost.
class TcpPort : public HostPort {
 public:
  explicit TcpPort(int listen_fd, int port)
      : listen_(listen_fd), where_("127.0.0.1:" + std::to_string(port)) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }

  ~TcpPort() override {
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    close_fd(stop_[0]);
    close_fd(stop_[1]);
    close_fd(listen_);
    std::lock_guard<std::mutex> lock(mu_);
    close_fd(client_);
  }

  void write(const uint8_t* data, std::size_t n) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (client_ < 0) return;
    while (n > 0) {
      const ssize_t w = ::send(client_, data, n, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (w <= 0) return;
      data += w;
      n -= static_cast<std::size_t>(w);
    }
  }

  // What a client typed before the board took the input is handed over first, in order.
  void start_input(Input input) override {
    std::lock_guard<std::mutex> lock(mu_);
    input_ = std::move(input);
    if (!early_.empty()) input_(std::move(early_));
    early_.clear();
  }

  std::string where() const override { return where_; }

 private:
  void serve() {
    for (;;) {
      int client;
      {
        std::lock_guard<std::mutex> lock(mu_);
        client = client_;
      }
      pollfd fds[2] = {{client >= 0 ? client : listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (client < 0) {
        const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard<std::mutex> lock(mu_);
        if (c >= 0) client_ = c;
        continue;
      }
      uint8_t buf[256];
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      std::lock_guard<std::mutex> lock(mu_);
      if (n <= 0) {
        close_fd(client_);  // the client left; the next one may connect
      } else if (input_) {
        input_(std::vector<uint8_t>(buf, buf + n));
      } else {
        early_.insert(early_.end(), buf, buf + n);
      }
    }
  }

  int listen_;
  std::string where_;
  int stop_[2] = {-1, -1};
  std::mutex mu_;
  int client_ = -1;
  Input input_;
  std::vector<uint8_t> early_;  // received before start_input, kept for it
  std::thread thread_;
};

std::unique_ptr<HostPort> open_pty(std::string* error) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return nullptr;
  }
  const char* name = ::ptsname(master);
  const std::string path = name != nullptr ? name : "";
  // The terminal passes bytes as they are (the shell's protocols are binary), and the phone
  // never waits for a terminal program that is not reading.
  const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave >= 0) {
    termios t{};
    if (::tcgetattr(slave, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(slave, TCSANOW, &t);
    }
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  // The slave stays open for the life of the port: without a holder the master reports a
  // hang-up whenever no terminal program is attached.
  return std::make_unique<FdPort>(master, master, true, true, path, slave);
}

std::unique_ptr<HostPort> open_tcp(int port, std::string* error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot create a socket: ") + std::strerror(errno);
    return nullptr;
  }
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from other machines
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // Port 0 lets the system choose one; the port says which.
  socklen_t length = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) port = ntohs(addr.sin_port);
  return std::make_unique<TcpPort>(fd, port);
}

}  // namespace

std::unique_ptr<HostPort> open_host_port(const std::string& console, std::string* error) {
  if (console == "stdout") return std::make_unique<FdPort>(STDOUT_FILENO, -1, false, false, "");
  if (console == "stdio") {
    return std::make_unique<FdPort>(STDOUT_FILENO, STDIN_FILENO, false, false, "");
  }
  if (console == "none") return std::make_unique<FdPort>(-1, -1, false, false, "");
  if (console == "pty") return open_pty(error);
  if (console.rfind("file:", 0) == 0) {
    const std::string path = console.substr(5);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      *error = "cannot open " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<FdPort>(fd, -1, true, false, path);
  }
  if (console.rfind("tcp:", 0) == 0) return open_tcp(std::atoi(console.c_str() + 4), error);
  *error = "unknown console '" + console + "'";
  return nullptr;
}

}  // namespace phonesim
