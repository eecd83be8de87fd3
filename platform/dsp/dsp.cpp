#include "platform/dsp/dsp.h"

#include <algorithm>
#include <cstring>

#include "platform/dsp/audio_decoder_program.h"
#include "platform/dsp/encoder_program.h"
#include "platform/dsp/imaging_programs.h"
#include "platform/dsp/movie_audio_program.h"
#include "platform/dsp/picture_commands.h"
#include "platform/dsp/video_decoder_program.h"
#include "platform/port/sdram.h"

namespace dsp {
namespace {

std::map<std::string, ProgramFactory>& factories() {
  static std::map<std::string, ProgramFactory> f;
  return f;
}

// The programs of ours that live beside the base program, registered before the first start.
void register_builtin_programs() {
  static const bool done = [] {
    register_imaging_programs();
    register_encoder_program();
    register_audio_decoder_program();
    register_movie_audio_programs();
    // The movie images that carry a video decoder are registered last: their programs also
    // play the sound.
    register_video_decoder_program();
    return true;
  }();
  (void)done;
}

uint32_t field32(const Message& m, size_t at) { return (uint32_t{m[at]} << 16) | m[at + 1]; }

// The overlay loader's table: at most 24 slots, each a {DSP address, word count} header and
// the record's words; the ARM ends the table with a slot of address 0 or over 0x4000 words.
constexpr unsigned kOverlaySlots = 24;
constexpr uint16_t kOverlayMaxWords = 0x4000;
constexpr sim::Nanos kOverlaySlotCost = 2 * sim::kMicro;

}  // namespace

void register_program(const std::string& name, ProgramFactory factory) {
  factories()[name] = std::move(factory);
}

// ---- The program frame ----

Program::~Program() = default;

Program::Answer Program::refuse(const Message& cmd, uint16_t why) {
  return Answer{{static_cast<uint16_t>(why | (cmd[0] & kCmdMask)), cmd[1]}};
}

Program::Answer Program::done(const Message& cmd, std::vector<uint16_t> more) {
  Answer a;
  a.words.push_back(static_cast<uint16_t>(kCmdComplete | (cmd[0] & kCmdMask)));
  a.words.insert(a.words.end(), more.begin(), more.end());
  return a;
}

Program::Answer Program::handle(Dsp& dsp, const Message& cmd) {
  if (is_picture_command(cmd[0])) return picture_command(dsp, cmd);
  switch (cmd[0]) {
    case kCmdEcho: return done(cmd);
    case kCmdSetOverlayAddress: return set_overlay_address(dsp, cmd);
    case kCmdRegisterWrite:
      if (has_register_commands()) return register_write(cmd);
      break;
    case kCmdRegisterRead:
      if (has_register_commands()) return register_read(cmd);
      // A program without the read command answers the read with 0xFFFF, as the firmware's
      // register dump expects.
      return Answer{{0xFFFF, 5, cmd[2], cmd[3], 0}};
    default: break;
  }
  return refuse(cmd);
}

// Reads the slot headers the ARM wrote; a table reaching outside SDRAM is refused.
Program::Answer Program::set_overlay_address(Dsp& dsp, const Message& cmd) {
  const uint32_t base = field32(cmd, 2), spacing = field32(cmd, 4);
  std::vector<std::pair<uint16_t, uint16_t>> found;
  Answer a;
  for (unsigned j = 0; j < kOverlaySlots; ++j) {
    const uint64_t at = uint64_t{base} + uint64_t{spacing} * j;
    const uint8_t* head = at <= UINT32_MAX ? dsp.sdram(static_cast<uint32_t>(at), 4) : nullptr;
    if (!head) return refuse(cmd, kCmdInvalidParam);
    uint16_t address, words;
    std::memcpy(&address, head, 2);
    std::memcpy(&words, head + 2, 2);
    if (address == 0 || words > kOverlayMaxWords) break;
    if (!dsp.sdram(static_cast<uint32_t>(at), 4u + 2u * words)) {
      return refuse(cmd, kCmdInvalidParam);
    }
    found.emplace_back(address, words);
  }
  overlays_ = std::move(found);
  a = done(cmd, {static_cast<uint16_t>(overlays_.size())});
  a.cost += kOverlaySlotCost * overlays_.size();
  return a;
}

Program::Answer Program::register_write(const Message& cmd) {
  const uint16_t port = cmd[2], reg = cmd[3];
  if (port >= kPorts || reg >= kPortRegisters) return refuse(cmd, kCmdInvalidParam);
  ports_[port][reg] = cmd[4];
  return done(cmd, {5, port, reg, cmd[4]});
}

Program::Answer Program::register_read(const Message& cmd) {
  const uint16_t port = cmd[2], reg = cmd[3];
  if (port >= kPorts || reg >= kPortRegisters) return refuse(cmd, kCmdInvalidParam);
  return done(cmd, {5, port, reg, ports_[port][reg]});
}

// ---- The DSP ----

Dsp::Dsp(sim::EventQueue& events, dm340::Hpi& hpi)
    : events_(events), hpi_(hpi), mem_(kWords, 0) {
  // Out of reset at power-on, waiting for a program.
  in_reset_ = (hpi.control() & dm340::Hpi::kDrst) == 0;
  awaiting_start_ = true;
  hpi_.connect(this);
}

Dsp::~Dsp() {
  if (busy_) events_.cancel(busy_);
  hpi_.connect(nullptr);
}

void Dsp::reset_line(bool released) {
  if (!released) {
    in_reset_ = true;
    program_.reset();
    queue_.clear();
    if (busy_) events_.cancel(busy_);
    busy_ = 0;
    return;
  }
  in_reset_ = false;
  awaiting_start_ = true;
}

void Dsp::interrupt() {
  if (in_reset_ || hung_) return;
  if (awaiting_start_) {
    awaiting_start_ = false;
    if (busy_) events_.cancel(busy_);
    busy_ = events_.schedule_in(kBootTime, [this] {
      busy_ = 0;
      start_program();
    });
    return;
  }
  if (!program_) return;  // started on a bad record: deaf
  Message m{};
  std::copy_n(mem_.begin() + kDspcr, kMailboxWords, m.begin());
  queue_.push_back(m);
  if (!busy_) next_command();
}

void Dsp::start_program() {
  IdRecord id;
  if (!parse_id_record(&mem_[kIdRecordAddress], &id)) return;
  register_builtin_programs();
  auto f = factories().find(id.program);
  program_ = f != factories().end() ? f->second(id) : std::make_unique<Program>(id);
  post_request({program_->ready_word(), 0});
}

void Dsp::next_command() {
  if (queue_.empty() || !program_) return;
  const Message m = queue_.front();
  queue_.pop_front();
  Program::Answer a = program_->handle(*this, m);
  busy_ = events_.schedule_in(a.cost, [this, words = std::move(a.words)] {
    busy_ = 0;
    answer(words);
    next_command();
  });
}

// The first word goes last, so that the ARM never sees a reply word before its parameters.
void Dsp::answer(const std::vector<uint16_t>& words) {
  for (size_t i = 1; i < words.size() && i < kMailboxWords; ++i) mem_[kDspccr + i] = words[i];
  if (!words.empty()) mem_[kDspccr] = words[0];
  ++answered_;
  hpi_.interrupt_arm();
}

void Dsp::post_request(const std::vector<uint16_t>& words) {
  for (size_t i = 1; i < words.size() && i < kMailboxWords; ++i) mem_[kArmcr + i] = words[i];
  if (!words.empty()) mem_[kArmcr] = words[0];
  hpi_.interrupt_arm();
}

uint8_t* Dsp::sdram(uint32_t dsp_addr, uint32_t bytes) const {
  const uint64_t arm = uint64_t{dsp_addr} + kSdramOffset;
  if (arm > UINT32_MAX || !dm340::sdram_contains(static_cast<uint32_t>(arm), bytes)) return nullptr;
  return dm340::sdram_ptr(static_cast<uint32_t>(arm), bytes);
}

}  // namespace dsp
