// The audio codec (an AK2443) at address 0x4F on the two-wire bus of GPIO 5 and 6, with its
// reset on GPIO 29 (low holds it in reset) and its master clock on GPIO 17 (the pin must carry
// the chip's clock output, that is be switched to an alternate function).
//
// Bus: a write transfer's first byte selects a register, each following byte writes it and
// moves on to the next; a read transfer returns the selected register and the ones after it.
// Register numbers above 38 are refused (no acknowledge), and so is every transfer while the
// chip is held in reset. Every register reads back what was written except REVNUM (2), which
// reads the revision, and RESET (1), a write to which puts every register to its reset value
// (all 0). The reset line does the same.
//
// Sound. Four inputs feed two mixers (left and right), whose sums go to two outputs, the
// loudspeaker line (mono) and the ear output (stereo):
//
//   inputs                           mixer input bits, RXPTHCNT1 (left) / RXPTHCNT2 (right)
//   DAC, left and right channels     0x04 left channel, 0x08 right channel; both selected
//                                    take half of each (the mono down-mix)
//   melody (analog, unused here)     0x10 or 0x40
//   PCM interface (mono)             0x20
//
//   mixer outputs, RXPTHCNT3 (left mixer) / RXPTHCNT4 (right mixer)
//   0x04 loudspeaker line (with both mixers selected, their average), 0x10 the ear output's side
//
// The DAC takes its samples from the DSP's serial port, or from the second DAC interface when
// MCLKSET bit 6 is set. Its rate is the code in CLKCNT bits 3..0: 1 11025, 2 12000, 3 16000,
// 4 22050, 5 24000, 6 32000 (8000 when MCLKSET bits 5..0 are 0x12), 7 44100, 8 48000 Hz; any
// other code stops its clock. The PCM interface runs at 8000 Hz, or at the frame clock of a
// source that drives it (the ARM's short-sound port).
//
// What has to be on for sound to pass (power bits are 1 = powered):
//   everything    out of reset, master clock on GPIO 17, CLKCNT bits 6..4 (clock enables)
//   mixers        PDCNT2 0x81
//   DAC           PDCNT2 0x04; from the DSP's port also PDCNT1 0x04 (PLL1)
//   PCM input     PDCNT1 0x08 (PLL2), PDCNT3 0x20 (codec block), CLKCNT2 bit 3 (frame clock),
//                 PCMIFCNT bit 3 (receive)
//   ear output    PDCNT2 0x30 (ear amplifier)
// An input whose clock does not run is not pulled: the source keeps its samples.
//
// Levels (as factors of the input's full scale):
//   DAC           LEFTVOL / RIGHTVOL: 0 is silent, otherwise 0.5 dB a step below 0 dB at 0xFF;
//                 DACTRL bit 7 mutes it
//   PCM input     RXATTSET bits 4..0: 1.5 dB of attenuation a step; 31 is silent
//   outputs       VR2SET / VR6SET (loudspeaker line from the left / right mixer), VR3SET /
//                 VR4SET (ear left / right): 0.5 dB a step, 0 dB at 21, codes above 40 as 40
// The other registers (bass boost, transmit path, ALC...) are kept but do not change the sound;
// the microphone path is not modelled.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/board/audio_stream.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/gpio.h"

namespace board {

class Ak2443 : public TwoWireDevice {
 public:
  static constexpr uint8_t kAddress = 0x4F;
  static constexpr unsigned kSda = 5, kScl = 6;  // the bus the board hangs it on
  static constexpr unsigned kReset = 29, kMasterClock = 17;
  static constexpr unsigned kRegisters = 39;
  static constexpr uint8_t kRevision = 0x01;
  static constexpr unsigned kPcmRate = 8000;

  enum Reg : uint8_t {
    kRegReset = 1, kRevNum = 2, kPdcnt1 = 3, kPdcnt2 = 4, kPdcnt3 = 5, kPopMute = 6,
    kRxPath1 = 7, kRxPath2 = 8, kRxAtt = 12, kVr2 = 15, kVr3 = 16, kVr4 = 17, kDacCtrl = 21,
    kLeftVol = 22, kRightVol = 23, kClkCnt = 24, kDacIfCnt = 25, kDacGain = 26, kClkCnt2 = 27,
    kPcmIfCnt = 29, kVr6 = 31, kRxPath3 = 32, kRxPath4 = 33, kMclkSet = 34,
  };

  enum class Input { kDsp, kDacIf1, kPcm, kMelody };

  // One block of the analog outputs, in 16-bit full-scale units (not clipped).
  struct Outputs {
    std::vector<float> speaker;  // frames
    std::vector<float> ear;      // frames x 2, left and right
  };

  explicit Ak2443(dm340::Gpio& gpio);
  Ak2443(const Ak2443&) = delete;
  Ak2443& operator=(const Ak2443&) = delete;

  // The sources behind the inputs; nullptr (the default) is a silent input.
  void connect(Input input, AudioSource* source);

  // Renders `frames` frames at kOutputRate, pulling from the inputs whose clocks run.
  void render(size_t frames, Outputs* out);
  // Called just before a register changes (the output stage renders what came before it).
  void set_before_change(std::function<void()> fn) { before_change_ = std::move(fn); }

  uint8_t reg(unsigned address) const { return address < kRegisters ? regs_[address] : 0; }
  bool in_reset() const { return in_reset_; }
  bool master_clock() const;
  unsigned dac_rate() const;  // 0 while the DAC's clock does not run

  // TwoWireDevice
  uint8_t address() const override { return kAddress; }
  bool begin(bool read) override;
  bool write(uint8_t byte) override;
  uint8_t read() override;

 private:
  // An input's samples brought to kOutputRate by linear interpolation, with the position
  // carried from block to block so that a tone stays continuous.
  struct Stream {
    AudioSource* source = nullptr;
    unsigned rate = 0;     // of the last block, to restart cleanly after a rate change
    uint64_t acc = 0;      // position between prev and cur, in 1/kOutputRate of a frame
    float prev[2] = {};
    float cur[2] = {};
    std::vector<int16_t> buffer;
    void resample(unsigned rate, size_t frames, std::vector<float>* stereo);
  };

  void reset_registers();
  bool clocks_run() const;
  bool dac_runs() const;
  bool pcm_runs() const;

  dm340::Gpio& gpio_;
  std::array<uint8_t, kRegisters> regs_{};
  std::array<Stream, 4> inputs_;
  bool in_reset_ = false;
  uint8_t pointer_ = 0;
  std::function<void()> before_change_;
  bool first_byte_ = false;
};

}  // namespace board
