// The PC at the other end of the USB cable: a host controller on whichever device the cable's
// data lines reach (usb_bus.h), written from the public USB 2.0 rules alone. It sees the
// device appear when the cable is in and the device connects, resets the port, enumerates the
// device (descriptors read and checked, an address given, the first configuration chosen), and
// then runs control, bulk and interrupt transfers for its clients.
//
// Transfers run one at a time as a chain of transactions on the simulated clock: a packet
// takes its time on the wire at the bus rate, a NAK is asked again a little later, a device
// that does not answer three times or keeps NAKing past a transfer's time-out fails it.
//
// Console lines (phonesim --pc, the script's `pc` command): plug, unplug, lsusb, speed
// full|high, help, and for a mass-storage device disk (its units), read LUN LBA COUNT FILE and
// write LUN LBA COUNT FILE (blocks of 512 bytes to or from a host file), export LUN DIR (the
// unit as the file DIR/lunN on a FUSE mount, until unexport or the cable goes), nbd LUN SOCKET
// (the unit as a network block device on a unix socket, as long), fuzz COUNT SEED
// (a hostile PC's wrappers, for robustness tests), and for an MTP device `mtp ...` (see
// MtpConsole), for a serial (CDC) device `serial open|close|send TEXT` (see SerialClient). For
// any device, usbip SOCKET serves it to the host's own USB stack over the
// USB/IP protocol on a unix socket (see UsbipServer), until unusbip or the cable goes. Every answer
// and event is a line starting "[PC] ".

#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/port/usb_bus.h"
#include "platform/port/byte_io.h"
#include "platform/port/simtime.h"

namespace pchost {

class BotClient;
class MtpConsole;
class DiskExport;
class NbdExport;
class SerialClient;
class UsbipServer;

// Transfer results besides 0.
inline constexpr int kNoAnswer = -7;  // the device did not answer, or stopped answering
inline constexpr int kStalled = -9;   // the endpoint answered STALL
inline constexpr int kGone = -19;     // the device left the bus during the transfer
inline constexpr int kOverflow = -75;  // the device sent more than was asked for
inline constexpr int kUnlinked = -104;  // the PC's client took the transfer back

// The errno-style status a Linux host gives a transfer's result (USB/IP and usbmon carry it).
int32_t urb_status(int status);

struct SetupPacket {
  uint8_t bmRequestType = 0;
  uint8_t bRequest = 0;
  uint16_t wValue = 0;
  uint16_t wIndex = 0;
  uint16_t wLength = 0;
  std::array<uint8_t, 8> bytes() const;
};

// What enumeration learnt.
struct DeviceInfo {
  uint8_t address = 0;
  bool high_speed = false;
  std::vector<uint8_t> device;      // the device descriptor
  std::vector<uint8_t> config;      // the whole first configuration
  std::vector<uint8_t> qualifier;   // empty when the device has none
  std::string manufacturer, product, serial;
  uint16_t vendor() const { return device.size() >= 12 ? byteio::le16(&device[8]) : 0; }
  uint16_t product_id() const { return device.size() >= 12 ? byteio::le16(&device[10]) : 0; }
};

// Checks a device descriptor and a whole configuration as USB 2.0 lays them out;
// empty when they are sound, else what is wrong.
std::string check_device_descriptor(const std::vector<uint8_t>& d, bool high_speed);
std::string check_configuration(const std::vector<uint8_t>& c, bool high_speed);

class Pc {
 public:
  using Output = std::function<void(const std::string& line)>;
  using Done = std::function<void(int status, std::vector<uint8_t> data)>;

  Pc(sim::EventQueue& events, usbbus::DevicePort& port);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  void set_output(Output out) { out_ = std::move(out); }
  // The board's side of the cable besides the controller (the detection line, the modem
  // side's report); true when it goes in.
  void set_cable_hook(std::function<void(bool in)> hook) { cable_hook_ = std::move(hook); }

  void console_line(const std::string& line);
  void plug();
  void unplug();
  void set_high_speed(bool high) { high_speed_host_ = high; }
  // How long after a round of NAKs the bus asks again (5 us unless set).
  void set_nak_retry(sim::Nanos interval) { nak_retry_ = interval; }
  // Writes every transfer from now on to a capture file in the Linux usbmon format (pcap, link
  // type 189): a submission record and a completion record each. False with why on failure.
  bool open_capture(const std::string& path, std::string* why);

  bool configured() const { return configured_; }
  const DeviceInfo& device() const { return info_; }
  std::string lsusb() const;
  // Called once per enumeration with whether it succeeded.
  void on_enumerated(std::function<void(bool)> fn) { on_enumerated_ = std::move(fn); }

  // Transfers on the enumerated device; done runs with the status and, for reads, the bytes.
  // Each returns the transfer's number, which cancel() takes (0 when it ended at once).
  uint64_t control(const SetupPacket& setup, std::vector<uint8_t> out, Done done);
  uint64_t bulk_in(uint8_t endpoint, uint32_t length, Done done);
  uint64_t bulk_out(uint8_t endpoint, std::vector<uint8_t> data, Done done, bool zero_packet = false);
  uint64_t interrupt_in(uint8_t endpoint, uint32_t length, Done done);
  // Takes back a transfer that has not ended: it ends without its done; false when none waits.
  bool cancel(uint64_t transfer);
  // The maximum packet of an endpoint of the configuration (0 when it has none).
  uint16_t max_packet(uint8_t endpoint) const;

 private:
  enum class Kind { kControl, kIn, kOut };
  enum class Stage { kSetup, kDataIn, kDataOut, kStatusIn, kStatusOut };
  struct Transfer {
    Kind kind = Kind::kControl;
    uint8_t address = 0;
    uint8_t endpoint = 0;
    SetupPacket setup;
    Stage stage = Stage::kSetup;
    std::vector<uint8_t> out;
    std::vector<uint8_t> in;
    uint32_t in_length = 0;
    uint32_t position = 0;
    uint16_t max_packet = 64;
    bool zero_packet = false;
    bool zero_sent = false;
    bool interrupt = false;  // an interrupt endpoint's transfer (the same transactions as bulk)
    int no_answer = 0;
    sim::Nanos deadline = 0;
    uint64_t urb = 0;
    Done done;
  };

  void say(const std::string& line);
  void disk_command(std::istringstream& in, const std::string& word);
  void describe_unit(uint8_t lun, uint8_t max_lun);
  void move_blocks(bool read, uint8_t lun, uint32_t lba, uint32_t count, std::string file);
  void export_unit(uint8_t lun, std::string dir, bool nbd);
  // COUNT random and broken wrappers from SEED, then whether the device still answers.
  void fuzz(uint32_t count, uint32_t seed);
  void end_export();
  void attach_changed(bool attached);
  void start_enumeration();
  void enumerate_step(int step);
  void fail_enumeration(const std::string& why);
  void get_descriptor(uint8_t type, uint8_t index, uint16_t lang, uint16_t length, Done done);
  uint64_t queue(Transfer t);
  uint64_t in_transfer(uint8_t endpoint, uint32_t length, bool interrupt, Done done);
  void serve_usbip(const std::string& path);
  void schedule(sim::Nanos delay);
  void schedule_at(sim::Nanos when);
  void wait_after_nak();
  sim::Nanos time_out_round() const;
  void watch_time_out();
  void set_running(bool running);
  void set_nak_waiting(bool waiting);
  void ask_again();
  sim::EventId schedule_round_after(sim::Nanos t);
  void step();
  bool transact(Transfer& t);
  std::size_t next_asked() const;
  bool first_of_endpoint(std::size_t i) const;
  // Ends the transfer the bus asked; the next one starts once the bus is free again.
  void finish(int status, sim::Nanos busy);
  sim::Nanos wire_time(std::size_t bytes) const;
  void capture(const Transfer& t, bool completion, int status);

  sim::EventQueue& events_;
  usbbus::DevicePort& port_;
  Output out_;
  std::function<void(bool)> cable_hook_;
  std::function<void(bool)> on_enumerated_;
  bool high_speed_host_ = true;
  bool cable_ = false;
  bool attached_ = false;
  bool configured_ = false;
  uint64_t generation_ = 0;  // bumped when the device goes: stale events do nothing
  uint8_t next_address_ = 1;
  uint16_t max_packet0_ = 64;
  DeviceInfo info_;
  std::deque<Transfer> transfers_;
  std::vector<uint8_t> packet_;  // the last IN packet; its buffer goes back and forth with the port's
  bool running_ = false;
  uint64_t asked_ = 0;  // the transfer the bus asked last
  sim::EventId pending_ = 0;
  // Every endpoint asked said NAK in the round at nak_round_, and nothing since could change
  // that: the next round waits for the device (see wait_after_nak).
  bool nak_waiting_ = false;
  bool asking_again_ = false;  // the device has changed since: the next round is scheduled
  sim::Nanos nak_round_ = 0;
  sim::Nanos nak_retry_;
  sim::EventId timeout_event_ = 0;  // watches the waiting transfers' time-out (watch_time_out)
  sim::Nanos timeout_at_ = 0;
  std::FILE* capture_ = nullptr;
  std::unique_ptr<BotClient> bot_;
  std::unique_ptr<MtpConsole> mtp_;
  // Consoles of earlier connections: their transfers still under way when the cable went out
  // end with "no answer" into them, so they live as long as the PC does.
  std::vector<std::unique_ptr<MtpConsole>> retired_mtp_;
  std::unique_ptr<DiskExport> export_;  // after bot_: it goes first
  bool export_pending_ = false;         // an export's first commands are under way
  std::unique_ptr<DiskExport> nbd_disk_;
  std::unique_ptr<NbdExport> nbd_;      // after its disk: it goes first
  std::unique_ptr<UsbipServer> usbip_;
  std::unique_ptr<SerialClient> serial_;
  std::shared_ptr<std::function<void()>> fuzz_run_;  // keeps a fuzz run's chain alive
  uint64_t next_urb_ = 1;
};

}  // namespace pchost
