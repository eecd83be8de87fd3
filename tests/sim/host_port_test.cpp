// The UARTs' host ends as a terminal program or a tool sees them.

#include "sim/host_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// Collects what a port's reader delivers.
struct Received {
  std::mutex mu;
  std::string text;
  std::string wait_for(std::size_t n) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(mu);
        if (text.size() >= n) return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mu);
    return text;
  }
};

std::string read_some(int fd, std::size_t n) {
  std::string got;
  while (got.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    char buf[64];
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  return got;
}

TEST(HostPort, APseudoTerminalCarriesBothWays) {
  std::string error;
  auto port = phonesim::open_host_port("pty", &error);
  ASSERT_NE(port, nullptr) << error;
  ASSERT_EQ(port->where().rfind("/dev/pts/", 0), 0u) << port->where();
  Received received;
  port->start_input([&](std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(received.mu);
    received.text.append(bytes.begin(), bytes.end());
  });

  const int terminal = ::open(port->where().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const uint8_t out[] = {'o', 'k', '\r', '\n', 0x00, 0xFF};  // passed as they are
  port->write(out, sizeof out);
  EXPECT_EQ(read_some(terminal, sizeof out), std::string("ok\r\n\0\xFF", 6));
  ASSERT_EQ(::write(terminal, "key\r", 4), 4);
  EXPECT_EQ(received.wait_for(4), "key\r");
  ::close(terminal);
}

// Each run starts the file afresh: what an earlier run left is not this run's output.
TEST(HostPort, AFileStartsAfreshEachRun) {
  TempDir tmp;
  std::string error;
  {
    std::ofstream(tmp / "uart0.log") << "earlier\n";
    auto port = phonesim::open_host_port("file:" + (tmp / "uart0.log"), &error);
    ASSERT_NE(port, nullptr) << error;
    const uint8_t line[] = {'b', 'o', 'o', 't', '\n'};
    port->write(line, sizeof line);
  }
  std::ifstream in(tmp / "uart0.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "boot\n");
}

TEST(HostPort, ATcpConsoleListensOnLoopbackOnly) {
  std::string error;
  // Any free port: bind one, let it go, and offer it to the console.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int number = ntohs(addr.sin_port);
  ::close(probe);

  auto port = phonesim::open_host_port("tcp:" + std::to_string(number), &error);
  ASSERT_NE(port, nullptr) << error;
  EXPECT_EQ(port->where(), "127.0.0.1:" + std::to_string(number));
  Received received;
  port->start_input([&](std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(received.mu);
    received.text.append(bytes.begin(), bytes.end());
  });

  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::send(client, "dir\r", 4, 0), 4);
  EXPECT_EQ(received.wait_for(4), "dir\r");
  const uint8_t out[] = {'>', ' '};
  port->write(out, sizeof out);  // the client is known once it has been accepted
  EXPECT_EQ(read_some(client, 2), "> ");
  ::close(client);
}

// A client may connect and type before the board has set up the console's reader (a tool
// that starts phonesim and connects at once): nothing it sends is lost, and the order stays.
TEST(HostPort, WhatATcpClientTypesBeforeTheReaderIsSetUpIsKept) {
  std::string error;
  auto port = phonesim::open_host_port("tcp:0", &error);
  ASSERT_NE(port, nullptr) << error;
  const std::string where = port->where();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(where.substr(where.find(':') + 1))));
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::send(client, "first line\n", 11, 0), 11);
  // The port's own thread takes the line off the socket while nobody reads it yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Received received;
  port->start_input([&](std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(received.mu);
    received.text.append(bytes.begin(), bytes.end());
  });
  ASSERT_EQ(::send(client, "second\n", 7, 0), 7);
  EXPECT_EQ(received.wait_for(18), "first line\nsecond\n");
  ::close(client);
}

TEST(HostPort, ARefusedConsoleSaysWhy) {
  std::string error;
  EXPECT_EQ(phonesim::open_host_port("file:/nonexistent-folder/x.log", &error), nullptr);
  EXPECT_NE(error.find("cannot open /nonexistent-folder/x.log"), std::string::npos) << error;
}

}  // namespace
