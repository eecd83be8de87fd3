// One logical unit of the device on the cable as a network block device on a unix socket, so
// that the NBD tools (nbdinfo, nbdcopy) read and write the phone's disk. The server speaks the
// fixed newstyle handshake (export-name and GO/INFO options) and simple replies to READ, WRITE,
// FLUSH and DISCONNECT, one client at a time, each request carried out through the unit's
// export (READ(10) and WRITE(10) inside the machine).

#pragma once

#include <string>

#include "platform/pchost/socket_server.h"

namespace pchost {

class DiskExport;

class NbdExport {
 public:
  explicit NbdExport(DiskExport& disk) : disk_(disk), server_([this](int fd) { return serve(fd); }) {}
  ~NbdExport();
  NbdExport(const NbdExport&) = delete;
  NbdExport& operator=(const NbdExport&) = delete;

  // Listens on the unix socket `path` (made anew) and serves from a thread of its own.
  bool start(const std::string& path, std::string* why) { return server_.start(path, why); }
  void stop() { server_.stop(); }

 private:
  bool serve(int fd);
  bool handshake(int fd);
  void transmission(int fd);

  DiskExport& disk_;
  SocketServer server_;
};

}  // namespace pchost
