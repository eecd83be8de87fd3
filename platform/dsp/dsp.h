// The DSP behind the host port: a stand-in for the media DSP that answers the mailbox the
// firmware drives, with programs of our own in place of the DSP code.
//
//   dsp::Dsp dsp(sim::events(), hpi);   // connects itself to the host port
//
// Life: DRST low holds the DSP in reset (its memory stays). After DRST rises the DSP waits for
// its first INT0N pulse, then reads the identity record at word 0x7F80 (platform/dsp/
// id_record.h) that every code image carries, starts the program it names and posts
// MAF_CMDTOARM_DSPREADY at ARMCR. A record that is not valid leaves the DSP silent, as a
// processor started on garbage would be. From then on each INT0N pulse hands it the command at
// DSPCR; the program answers at DSPCCR (its command word plus 0x4000 when carried out) and the
// DSP raises interrupt 11. Requests of its own go to ARMCR the same way.
//
// Mailbox (DSP words, 32 each): DSPCR 0x80 (ARM to DSP), DSPCCR 0xA0 (its reply), ARMCR 0xC0
// (DSP to ARM), ARMCCR 0xE0 (the ARM's answer). A first word of 0 means "empty".
//
// Time: nothing happens at once. A command is taken when INT0N falls and answered after the
// program's modelled cost (Program::Answer::cost) of simulated time, so a fast run stays
// repeatable and the host's speed never shows. Commands arriving while one is in work queue
// behind it.
//
// SDRAM: the DSP reaches the chip's SDRAM at DSP address + 0x900000. sdram() answers null for
// any range outside it; programs then refuse the command with an error reply (0x2000 + the
// command) instead of touching host memory.

#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dm340/hpi.h"
#include "platform/dsp/audio_port.h"
#include "platform/dsp/id_record.h"
#include "platform/port/simtime.h"

namespace dsp {

inline constexpr uint16_t kDspcr = 0x80, kDspccr = 0xA0, kArmcr = 0xC0, kArmccr = 0xE0;
inline constexpr size_t kMailboxWords = 32;
inline constexpr uint32_t kSdramOffset = 0x900000;  // ARM address = DSP address + this

inline constexpr uint16_t kCmdComplete = 0x4000;
inline constexpr uint16_t kCmdInvalid = 0x1000;
inline constexpr uint16_t kCmdInvalidParam = 0x2000;
inline constexpr uint16_t kCmdMask = 0x0FFF;
inline constexpr uint16_t kToArmDspReady = 0x0960;

// Commands every program answers.
inline constexpr uint16_t kCmdRegisterWrite = 0x0918;  // the DSP's serial ports (McBSP0..2)
inline constexpr uint16_t kCmdRegisterRead = 0x0919;
inline constexpr uint16_t kCmdSetOverlayAddress = 0x0932;
inline constexpr uint16_t kCmdEcho = 0x0940;

using Message = std::array<uint16_t, kMailboxWords>;

class Dsp;

// A program the DSP runs after a download. The base answers what every program of ours
// answers (echo, the overlay table, the serial-port registers when the image says so, the
// picture commands of platform/dsp/picture_commands.h) and
// refuses the rest with 0x1000 + the command; codec and picture programs derive from it and
// take their own commands in handle() before passing the others on.
class Program {
 public:
  struct Answer {
    std::vector<uint16_t> words;  // written at DSPCCR, first word last
    sim::Nanos cost = 20 * sim::kMicro;
  };

  explicit Program(const IdRecord& id) : id_(id) {}
  virtual ~Program();

  virtual Answer handle(Dsp& dsp, const Message& cmd);
  // The word the program posts at ARMCR when it starts.
  virtual uint16_t ready_word() const { return kToArmDspReady; }

  const IdRecord& id() const { return id_; }
  bool has_register_commands() const { return id_.capabilities & kCapRegisterCommands; }

  // The three serial ports' register files (15 registers each, numbered as the firmware's
  // McBSP set-up numbers them).
  static constexpr unsigned kPorts = 3, kPortRegisters = 15;
  uint16_t port_register(unsigned port, unsigned reg) const { return ports_[port][reg]; }
  // The overlay slots the last MAF_SetOvlyAddr found: {DSP address, word count} each.
  const std::vector<std::pair<uint16_t, uint16_t>>& overlays() const { return overlays_; }

 protected:
  static Answer refuse(const Message& cmd, uint16_t why = kCmdInvalid);
  static Answer done(const Message& cmd, std::vector<uint16_t> more = {});

 private:
  Answer set_overlay_address(Dsp& dsp, const Message& cmd);
  Answer register_write(const Message& cmd);
  Answer register_read(const Message& cmd);

  IdRecord id_;
  std::array<std::array<uint16_t, kPortRegisters>, kPorts> ports_{};
  std::vector<std::pair<uint16_t, uint16_t>> overlays_;
};

// Programs by the name in an image's identity record. A name with no registered factory runs
// the base program, so every image answers the common commands.
using ProgramFactory = std::function<std::unique_ptr<Program>(const IdRecord&)>;
void register_program(const std::string& name, ProgramFactory factory);

class Dsp : public dm340::HpiPeer {
 public:
  static constexpr size_t kWords = 0x10000;
  static constexpr sim::Nanos kBootTime = 200 * sim::kMicro;

  Dsp(sim::EventQueue& events, dm340::Hpi& hpi);
  ~Dsp() override;
  Dsp(const Dsp&) = delete;
  Dsp& operator=(const Dsp&) = delete;

  // Host port
  uint16_t host_read(uint16_t word) override { return mem_[word]; }
  void host_write(uint16_t word, uint16_t value) override { mem_[word] = value; }
  void reset_line(bool released) override;
  void interrupt() override;

  // For programs: DSP memory, SDRAM at DSP addresses (null outside SDRAM), requests to the ARM.
  uint16_t& word(uint16_t w) { return mem_[w]; }
  uint8_t* sdram(uint32_t dsp_addr, uint32_t bytes) const;
  void post_request(const std::vector<uint16_t>& words);
  // The simulated clock's queue, for programs that work on their own time (audio encoders).
  sim::EventQueue& events() { return events_; }
  // The serial port the audio programs play through (the codec's DAC input).
  AudioPort& audio_port() { return audio_port_; }

  // For tests and the board: the running program (null in reset, before the start, or after
  // a start on a bad record), and what has been answered.
  Program* program() const { return program_.get(); }
  bool in_reset() const { return in_reset_; }
  uint64_t commands_answered() const { return answered_; }
  // Silences the DSP: INT0N is ignored from now on (a hung DSP, for tests).
  void hang(bool hung) { hung_ = hung; }

 private:
  void start_program();
  void next_command();
  void answer(const std::vector<uint16_t>& words);

  sim::EventQueue& events_;
  dm340::Hpi& hpi_;
  AudioPort audio_port_;
  std::vector<uint16_t> mem_;
  std::unique_ptr<Program> program_;
  bool in_reset_ = false;
  bool awaiting_start_ = false;
  bool hung_ = false;
  std::deque<Message> queue_;
  sim::EventId busy_ = 0;
  uint64_t answered_ = 0;
};

}  // namespace dsp
