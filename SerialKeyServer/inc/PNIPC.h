// The shell's IPC node: a link socket of its own over the shared-memory window, and the
// connect, send, receive, echo, pattern and throughput tests against a test partner on the
// modem side.

#pragma once

#include "MsgRouter/src/IPCL/ipc_socket.h"
#include "SerialKeyServer/inc/SerialParser.h"

class CPNIPC : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void OnIPCT1();
  void OnIPCT2();
  void OnIPCT3();
  void OnIPCT4();
  void OnIPCT5();
  void OnIPCT6();
  void OnIPCT7();
  void OnIPCT8();
  void OnIPCT9();
  void OnIPCT10();
  void OnIPCT11();

  EventHolder<CIPCSocket> socket;

 private:
  // The pattern test of ipct7, ipct8 and ipct9: `passes` of 512 bytes of the pass number.
  void Pattern(const char* name, UINT32 passes, UNSIGNED pause, int line);
  // Timed transfers of whole areas for ever: each sent and received in turn, or 50 sent then 50
  // received, each half timed.
  void Throughput(const char* name, bool interleaved);
  // One receive, waiting until a message comes. False when the socket failed.
  bool RecvWait(UINT8* buffer, UINT32* size);
};
