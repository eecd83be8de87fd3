// The device on the cable for the host's own USB software: a USB/IP server on a unix socket,
// written from the Linux kernel's public description of the protocol. A client asks for the
// device list (OP_REQ_DEVLIST: the one device, bus id "1-1", with its interfaces) or imports the
// device (OP_REQ_IMPORT); on an imported connection it submits transfers (CMD_SUBMIT, answered
// by RET_SUBMIT once the PC's host controller has run them on the simulated bus) and takes
// them back (CMD_UNLINK, answered by RET_UNLINK). All numbers are big-endian.
//
// One client at a time, served by a thread of its own; every transfer runs inside the machine
// as an event posted from that thread, and its answer is written from the machine's thread.
// A client that breaks the rules (an unknown command, a length past 64 MiB) is dropped.

#pragma once

#include <memory>
#include <string>

#include "platform/pchost/socket_server.h"
#include "platform/port/simtime.h"

namespace pchost {

class Pc;

class UsbipServer {
 public:
  UsbipServer(sim::EventQueue& events, Pc& pc)
      : events_(events), pc_(pc), server_([this](int fd) { return serve(fd); }) {}
  ~UsbipServer();
  UsbipServer(const UsbipServer&) = delete;
  UsbipServer& operator=(const UsbipServer&) = delete;

  // Listens on the unix socket `path` (made anew) and serves from a thread of its own.
  bool start(const std::string& path, std::string* why) { return server_.start(path, why); }
  void stop() { server_.stop(); }

  struct Link;  // one client's connection, shared with the transfers it has waiting

 private:
  bool serve(int fd);
  void devlist(int fd);
  bool import(int fd);
  void transfers(int fd);

  sim::EventQueue& events_;
  Pc& pc_;
  SocketServer server_;
};

}  // namespace pchost
