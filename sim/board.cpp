// The simulated board: the powered hardware (sim/hardware.h), the kernel's machine, the
// firmware entered through the CPU's reset vector, the two UARTs' host ends and the display.
//
// The first UART is the debug console: every line the firmware completes on it goes into the
// DebugLog with the simulated time its last character left the wire, and to the --uart0
// sink. The second UART goes to --uart1 both ways.
//
// The screen, and the TV set's picture while the firmware drives the TV output, go to
// --display at every frame of the video encoder, with the keypad beside them in the window,
// whose clicks and keys come back as the touches below.
//
// The SD host carries the embedded flash (the data folder's flash.img) and the memory-card
// slot (--card, --new-card, and the card commands between runs). The modem side (platform/
// modem) is the link's other end on the shared window: it watches the slot and reports each
// card put in or taken out, and a card in the slot at power-on, once the link is up; scripts
// and its console (--modem) send its other messages and read what the firmware sent it. The
// MMU follows the firmware's page tables, so the paged window shows the flash's resource
// image.
// The audio codec sits on the two-wire bus of GPIO 5 and 6 with the board's two amplifiers
// behind it; the ARM's serial audio port (the short sounds) feeds its PCM input, and what a
// person near the phone would hear goes to --audio. The DSP sits behind the host port.
//
// The PC (platform/pchost) is on the USB controller's host port; its console (--pc, the
// script's `pc`) plugs the cable, which pulls the detection line GIO 7 low and has the modem
// side report it, and its lines join the log.
//
// The touch-key controller sits on its own bit-banged bus with the latest touch module (four
// light guides); the OK and camera keys pull their GPIO lines low. A person's or a script's
// touches reach them as events at a definite simulated time.

#include "sim/board.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "UIFramework/inc/grafix_wnd.h"
#include "NUCLEUS/plus_specific/board_port.h"
#include "Startup/startup.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "platform/arm926/cpu.h"
#include "platform/arm926/iram.h"
#include "platform/arm926/mmu.h"
#include "platform/board/ak2443.h"
#include "platform/board/arm_audio_port.h"
#include "platform/board/image_sensor.h"
#include "platform/board/scene_file.h"
#include "platform/board/audio_out.h"
#include "platform/board/card_image.h"
#include "platform/board/embedded_flash.h"
#include "platform/board/micro_sd_card.h"
#include "platform/board/push_key.h"
#include "platform/board/test_tone.h"
#include "platform/board/touch_key_controller.h"
#include "platform/board/two_wire.h"
#include "platform/board/usb_switch.h"
#include "platform/modem/modem_side.h"
#include "platform/pchost/pc_host.h"
#include "platform/port/sdram.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "sim/hardware.h"
#include "sim/host_port.h"
#include "sim/keypad_panel.h"
#include "sim/screen_output.h"
#include "sim/sound_output.h"
#include "sim/wav_file.h"

namespace phonesim {
namespace {

// What the firmware prints when it stops for good. The panic service prints the assertion
// line before it halts (under its error bit, which is on from power-on).
bool is_panic_line(const std::string& text) {
  static const char* const kMarkers[] = {"ASSERT Error(", "FATAL ERROR :: CP FAULT"};
  for (const char* m : kMarkers) {
    if (text.find(m) != std::string::npos) return true;
  }
  return false;
}

// The firmware's panic ends in this routine, after every other task is stopped and before the
// panicking task stops itself: the run ends there even when the assertion line is not printed
// (its debug bit off) or has not left the UART yet.
std::atomic<bool> g_firmware_halted{false};
void FirmwareHalted() {
  g_firmware_halted = true;
  nucleus::machine::request_stop();
}

// How long a panic may take from its first line to its halt (storing the record included).
constexpr sim::Nanos kPanicGrace = 10 * sim::kSecond;

// The windows the modem side shares with this processor.
constexpr uint32_t kLinkWindowSize = 0x00100000;
constexpr uint32_t kScreenWindowSize = 0x00064000;

// The `assert` test hook: a task of its own that fails an assertion as soon as it runs.
NU_TASK g_assert_task;
UINT8 g_assert_stack[4096];
VOID AssertHookTask(UNSIGNED, VOID*) { hold(); }

// The repaint check: a task of its own compares the screen with a fresh repaint under the UI
// lock, so that no window is half drawn meanwhile.
NU_TASK g_repaint_task;
UINT8 g_repaint_stack[32768];
GrafixRepaintDiff g_repaint_diff;
uint16_t g_repaint_frame[kScreenWidth * kScreenHeight];
std::atomic<bool> g_repaint_done{false};
VOID RepaintCheckTask(UNSIGNED, VOID*) {
  MGrafixProc::ObtainUILock();
  g_repaint_diff = GRAFIX_CompareWithRepaint();
  GRAFIX_RepaintInto(g_repaint_frame);
  MGrafixProc::ReleaseUILock();
  g_repaint_done = true;
}

// The codec bus's slot among the devices that may hold a GPIO line low.
constexpr unsigned kCodecBusDriver = 1;
// The USB cable's detection line and its slot.
constexpr unsigned kUsbDetectLine = 7;
constexpr unsigned kUsbCableDriver = 2;

// The boot ROM's vector table: only the reset literal matters, and it names the board
// port's reset routine. The firmware copies its own table over it before interrupts open. The
// reset routine enters the firmware's main routine, which the image's link would name on the
// phone; here the boot names it.
void install_boot_vectors() {
  INT_Set_Main(fw_main);
  constexpr uint32_t kLoadPcFromLiteral = 0xE59FF018;
  uint32_t table[16] = {};
  for (int i = 0; i < 8; ++i) table[i] = kLoadPcFromLiteral;
  table[8] = PTR_TO_U32(reinterpret_cast<const void*>(&INT_Initialize));
  std::memcpy(IRAM_PTR(0), table, sizeof table);
}

// A UART's characters on their way to the host: a whole line, or what the wire carried until
// it went quiet, leaves in one write instead of one system call per character. The driver
// feeds the transmitter a character at a time, so an empty transmitter alone does not mean
// the text has ended: what is left over is written once the wire has stayed quiet a while.
class UartOutput {
 public:
  UartOutput(HostPort& port, const dm340::Uart& uart) : port_(port), uart_(uart) {}
  ~UartOutput() {
    if (quiet_check_) sim::events().cancel(quiet_check_);
    flush();
  }

  void put(uint8_t c) {
    pending_.push_back(c);
    if (c == '\n' || pending_.size() >= kMost) {
      flush();
      return;
    }
    if (!(uart_.status() & dm340::Uart::kTxEmpty)) return;
    last_char_ = sim::events().now();
    if (!quiet_check_) check_quiet_at(last_char_ + kQuiet);
  }

  void flush() {
    if (pending_.empty()) return;
    port_.write(pending_.data(), pending_.size());
    pending_.clear();
  }

 private:
  static constexpr size_t kMost = 1024;
  static constexpr sim::Nanos kQuiet = sim::kMilli;  // about ten characters at 115200 bit/s

  void check_quiet_at(sim::Nanos when) {
    quiet_check_ = sim::events().schedule_at(when, [this] {
      quiet_check_ = 0;
      if (pending_.empty()) return;
      const sim::Nanos quiet_from = last_char_ + kQuiet;
      if (sim::events().now() >= quiet_from) flush();
      else check_quiet_at(quiet_from);
    });
  }

  HostPort& port_;
  const dm340::Uart& uart_;
  std::vector<uint8_t> pending_;
  sim::Nanos last_char_ = 0;
  sim::EventId quiet_check_ = 0;
};

// The modem side as on the phone: it sends its time and language at the start and consents to
// sleep. Its time is the network's, here the host's clock unless the run fixes one.
modem::ModemSide::Options ModemOptions(const Options& run) {
  modem::ModemSide::Options options;
  options.behave = true;
  if (run.time != "host") {
    options.time = run.time;
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32];
    if (localtime_r(&now, &local) != nullptr &&
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 19) {
      options.time = text;
    }
  }
  return options;
}

class SimBoard : public Machine {
 public:
  SimBoard(const Options& options, std::unique_ptr<HostPort> uart0,
           std::unique_ptr<HostPort> uart1, std::unique_ptr<HostPort> modem_console,
           std::unique_ptr<HostPort> pc_console,
           std::unique_ptr<board::CardImage> flash,
           std::unique_ptr<board::CardImage> card, std::unique_ptr<ScreenOutput> display)
      : power_(),
        hw_(power_.hw),
        chip_(hw_.chip),
        flash_(sim::events(), std::move(flash)),
        card_(sim::events()),
        codec_bus_(chip_.gpio, board::Ak2443::kScl, board::Ak2443::kSda, kCodecBusDriver),
        codec_(chip_.gpio),
        camera_sensor_(sim::events(), chip_.gpio),
        audio_out_(sim::events(), chip_.gpio, codec_),
        short_sounds_(hw_.mcbsp),
        touch_(sim::events(), chip_.gpio),
        ok_key_(sim::events(), chip_.gpio, board::PushKey::kOkLine),
        camera_key_(sim::events(), chip_.gpio, board::PushKey::kCameraLine),
        uart0_host_(std::move(uart0)),
        uart0_where_is_console_(options.uart0 == "pty" || options.uart0.rfind("tcp:", 0) == 0),
        uart1_host_(std::move(uart1)),
        modem_console_(std::move(modem_console)),
        pc_console_(std::move(pc_console)),
        display_(std::move(display)) {
    dm340::sdram_map();
    dm340::sdram_clear();
    modem_ = std::make_unique<modem::ModemSide>(
        sim::events(), chip_.gpio, chip_.intc,
        dm340::sdram_bus_ptr(modem::ModemSide::kLinkWindow, kLinkWindowSize),
        dm340::sdram_ptr(modem::ModemSide::kScreenWindow, kScreenWindowSize), ModemOptions(options));
    modem_->set_file_window(dm340::sdram_ptr(modem::FileClient::kWindowBase, modem::FileClient::kWindowSize));
    // The modem side's console lines also join the run's log, where scripts wait for them.
    modem_->set_output([this](const std::string& line) {
      log_line({sim::events().now(), line}, false);
      if (!modem_console_) return;
      const std::string text = line + "\n";
      modem_console_->write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    });
    if (modem_console_) {
      modem_console_->start_input([this](std::vector<uint8_t> bytes) {
        for (uint8_t c : bytes) {
          if (c == '\r') continue;
          if (c != '\n') {
            console_line_.push_back(static_cast<char>(c));
            continue;
          }
          sim::events().post([this, line = std::move(console_line_)] { modem_->console_line(line); });
          console_line_.clear();
        }
      });
    }
    // The restart the modem side gives: this run of the board ends where it stands; phonesim
    // powers the phone on again on the same data folder.
    modem_->set_on_reset([this] {
      // A panic asks for the restart too, just before it halts: that run ends as panicked
      // (phonesim's status 2), with its record stored for the next power-on to read.
      if (ThePanic.m_PanicMode) return;
      reset_ = true;
      nucleus::machine::request_stop();
    });
    modem_->start();
    wire_pc(options.usb_pcap);
    // The paged window follows the firmware's page tables from power-on, and so do the link's
    // pipes and the tables themselves, which the system keeps from its tasks' user mode (the
    // modem side reaches its pipes through the bus view of SDRAM).
    arm926::mmu_attach();
    arm926::mmu_guard(modem::ModemSide::kLinkWindow, kLinkWindowSize);
    arm926::mmu_guard(KTT_LEVEL_1, KTT_AREA_SIZE);
    chip_.sdhost.connect(&flash_);
    chip_.sdhost.connect(&card_);
    gDebugLevel = 0;  // as at power-on, whatever a board before this one left
    if (options.shell) wake_serial_shell();
    if (card) {
      card_.insert(std::move(card));
      last_card_ = options.card;
      report_slot(true);
    }
    codec_bus_.add(&codec_);
    codec_.connect(board::Ak2443::Input::kPcm, &short_sounds_);
    codec_.connect(board::Ak2443::Input::kDsp, &hw_.dsp.audio_port());
    codec_bus_.add(&camera_sensor_);
    camera_sensor_.set_sink([this](const std::vector<uint8_t>& frame, unsigned w, unsigned h) {
      hw_.camera_in.frame(frame, w, h);
    });
    if (options.camera != "pattern") {
      std::string why;
      camera_scene_ = board::FileScene::open(options.camera, &why);
      if (camera_scene_) {
        camera_sensor_.set_source(camera_scene_.get());
      } else {
        std::fprintf(stderr, "phonesim: --camera: %s; the camera sees its test pattern\n",
                     why.c_str());
      }
    }
    connect_microphone(options.mic);
    if (display_) {
      display_->set_keypad_input(keypad_input());
      hw_.on_frame = [this] {
        display_->keypad(keypad_view());
        display_->frame(sim::events().now(), [this] {
          return Screens{panel_picture(), hw_.screen.tv_picture()};
        });
      };
    }
    if (options.audio != "none") {
      std::string note;
      sound_ = make_sound_output(options.audio, &note);
      // Without a sound device the phone runs silent; that is no reason to stop.
      if (!sound_ && options.audio == "sdl") note = "no sound device: sound is off";
      if (!sound_) std::fprintf(stderr, "phonesim: %s\n", note.c_str());
      audio_out_.set_sink(sound_.get());
    }
    chip_.uart0.on_transmit([this](uint8_t c) { uart0_char(c); });
    chip_.uart1.on_transmit([this](uint8_t c) { uart1_out_.put(c); });
    uart0_host_->start_input([this](std::vector<uint8_t> bytes) {
      sim::events().post([this, bytes] { chip_.uart0.inject(bytes); });
    });
    uart1_host_->start_input([this](std::vector<uint8_t> bytes) {
      sim::events().post([this, bytes] { chip_.uart1.inject(bytes); });
    });

    g_firmware_halted = false;
    SetPanicHaltRoutine(&FirmwareHalted);

    nucleus::machine::Config config;
    config.speed = options.speed == Speed::kFast ? nucleus::machine::Speed::kFast
                                                 : nucleus::machine::Speed::kRealtime;
    // Without a window or a sound device nobody sees or hears simulated time trail a little.
    if (options.display != "sdl" && options.audio != "sdl") {
      config.realtime_batch = 60 * sim::kMilli;
    }
    nucleus::machine::start(config, [] {
      install_boot_vectors();
      arm926::enter_exception(arm926::kReset);
    });
  }

  ~SimBoard() override {
    nucleus::machine::shutdown();
    arm926::mmu_detach();
    hw_.on_frame = nullptr;
  }

  sim::Nanos now() const override { return sim::events().now(); }

  RunResult run_until(sim::Nanos deadline, const LineFilter& stop) override {
    if (panicked_) return {RunResult::Stop::kPanicked, panic_};
    if (reset_) return {RunResult::Stop::kReset, {}};
    if (deadline <= now()) return {};
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = stop;
      matched_ = false;
    }
    nucleus::machine::run_until(deadline);
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = nullptr;
    if (!panicked_ && !panic_line_.empty()) {
      panicked_ = true;
      panic_ = panic_line_;
    }
    if (!panicked_ && g_firmware_halted) {
      panicked_ = true;
      panic_ = "the firmware halted (" + std::string(ThePanic.m_PanicBlock.FName) + ", line " +
               std::to_string(ThePanic.m_PanicBlock.Line) + ")";
    }
    if (panicked_) return {RunResult::Stop::kPanicked, panic_};
    // A line the run waited for came first; the restart ends the next run at once.
    if (matched_) return {RunResult::Stop::kMatched, {}};
    if (reset_) return {RunResult::Stop::kReset, {}};
    return {};
  }

  const DebugLog& log() const override { return log_; }

  bool screen(dm340::Picture* out) const override {
    *out = panel_picture();
    return true;
  }
  // One screen and one keypad serve both processors: while the modem side holds the screen
  // the person sees its screen and its keys go there.
  dm340::Picture panel_picture() const {
    return modem_->holds_screen() ? modem_->screen_picture() : hw_.screen.picture();
  }
  bool tv_screen(dm340::Picture* out) const override {
    *out = hw_.screen.tv_picture();
    return true;
  }

  // Called between runs, with the machine paused: the task starts when the board runs on.
  bool raise_assertion() override {
    std::memset(&g_assert_task, 0, sizeof g_assert_task);
    return NU_Create_Task(&g_assert_task, const_cast<CHAR*>("T_ASSERT"), &AssertHookTask, 0,
                          nullptr, g_assert_stack, sizeof g_assert_stack, 100, 10, NU_PREEMPT,
                          NU_START) == NU_SUCCESS;
  }

  bool check_repaint(sim::Nanos limit, RepaintCheck* out, std::string* why) override {
    if (panicked_) {
      *why = panic_;
      return false;
    }
    g_repaint_done = false;
    std::memset(&g_repaint_task, 0, sizeof g_repaint_task);
    if (NU_Create_Task(&g_repaint_task, const_cast<CHAR*>("T_REPAINT"), &RepaintCheckTask, 0,
                       nullptr, g_repaint_stack, sizeof g_repaint_stack, 100, 10, NU_PREEMPT,
                       NU_START) != NU_SUCCESS) {
      *why = "the kernel refused the repaint task";
      return false;
    }
    // In steps of a millisecond of simulated time, so the check ends at a definite moment.
    const sim::Nanos end = now() + limit;
    while (!g_repaint_done && now() < end) {
      const RunResult r = run_until(now() + sim::kMilli, nullptr);
      if (r.stop == RunResult::Stop::kPanicked) {
        *why = r.detail;
        return false;
      }
    }
    NU_Terminate_Task(&g_repaint_task);
    NU_Delete_Task(&g_repaint_task);
    if (!g_repaint_done) {
      *why = "the UI lock stayed taken";
      return false;
    }
    const GrafixRepaintDiff& d = g_repaint_diff;
    out->pixels = d.pixels;
    out->fresh = dm340::Picture(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        out->fresh.at(x, y) = dm340::rgb_from_565(g_repaint_frame[y * kScreenWidth + x]);
      }
    }
    if (d.pixels != 0) {
      char text[160];
      std::snprintf(text, sizeof text, "the first at (%d, %d): 0x%04X on the screen, 0x%04X fresh",
                    d.firstX, d.firstY, d.shown, d.fresh);
      out->detail = text;
    }
    return true;
  }

  std::string console_where() const override {
    const std::string where = uart0_host_->where();
    return uart0_where_is_console_ ? where : "";
  }

  bool console_input(const std::string& text) override {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    sim::events().post([this, bytes] { chip_.uart0.inject(bytes); });
    return true;
  }

  // The slot changes while the machine stands still between runs; the modem side, which
  // watches the slot on the phone, reports the change.
  bool insert_card(const std::string& path, std::string* why) override {
    const std::string chosen = path.empty() ? last_card_ : path;
    if (chosen.empty()) {
      *why = "no card has been in the memory-card slot yet";
      return false;
    }
    auto image = board::CardImage::open(chosen, why);
    if (!image) return false;
    if (card_.present()) report_slot(false);
    card_.insert(std::move(image));
    last_card_ = chosen;
    report_slot(true);
    return true;
  }
  bool remove_card(std::string* why) override {
    if (!card_.present()) {
      *why = "the memory-card slot is already empty";
      return false;
    }
    card_.remove();
    report_slot(false);
    return true;
  }

  // Between runs, with the machine paused: the modem side acts at once.
  bool modem_send(const ModemMessage& message) override {
    modem_->send_on_purpose({message.main, message.sub, message.payload});
    return true;
  }
  bool modem_received(std::vector<ModemMessage>* out) const override {
    out->clear();
    for (const modem::Message& m : modem_->received()) out->push_back({m.main, m.sub, m.payload});
    return true;
  }
  bool modem_console(const std::string& line) override {
    sim::events().post([this, line] { modem_->console_line(line); });
    return true;
  }
  // The self-portrait preview: 220 x 176 pixels of 4:2:2 (Cb Y0 Cr Y1), full range.
  bool modem_screen(dm340::Picture* out) const override {
    std::vector<uint8_t> frame;
    *out = {};
    if (!modem_->last_frame(&frame)) return true;
    *out = picture_of_422(frame, modem::ModemSide::kFrameWidth, modem::ModemSide::kFrameHeight);
    return true;
  }
  // The video call's picture, as the encoder last sent it to the modem side's camera input.
  bool modem_camera(dm340::Picture* out) const override {
    unsigned w = 0, h = 0;
    const std::vector<uint8_t>& frame = chip_.venc.camera_frame(&w, &h);
    *out = frame.empty() ? dm340::Picture{} : picture_of_422(frame, int(w), int(h));
    return true;
  }
  bool camera_light(unsigned percent) override {
    sim::events().post([this, percent] { camera_sensor_.set_light(percent); });
    return true;
  }
  bool camera_discharge(bool on) override {
    sim::events().post([this, on] { camera_sensor_.set_discharge(on); });
    return true;
  }
  bool camera_scene(const std::string& path, std::string* why) override {
    board::FileScene* scene = board::FileScene::open(path, why).release();
    if (scene == nullptr) return false;
    // The sensor takes the new scene at a definite time; the old one lives until then.
    sim::events().post([this, scene] {
      camera_sensor_.set_source(scene);
      camera_scene_.reset(scene);
    });
    return true;
  }
  static dm340::Picture picture_of_422(const std::vector<uint8_t>& frame, int w, int h) {
    dm340::Picture p(w, h);
    if (frame.size() < size_t(w) * h * 2) return p;
    auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    for (int i = 0; i < w * h; ++i) {
      const uint8_t* pair = &frame[size_t(i & ~1) * 2];
      const double y = pair[1 + 2 * (i & 1)], cb = pair[0] - 128.0, cr = pair[2] - 128.0;
      p.pixels[i] = dm340::rgb(clamp(y + 1.402 * cr), clamp(y - 0.344136 * cb - 0.714136 * cr),
                               clamp(y + 1.772 * cb));
    }
    return p;
  }
  bool has_card_slot() const override { return true; }

  bool pc_console(const std::string& line) override {
    sim::events().post([this, line] { pc_->console_line(line); });
    return true;
  }
  uint64_t usb_transactions() const override { return chip_.usb.acknowledged(); }
  bool wait_for_input(std::chrono::nanoseconds wall) override {
    return nucleus::machine::wait_for_input(wall);
  }
  void set_outside_pace(unsigned speed_up) override {
    nucleus::machine::set_outside_pace(speed_up);
  }

  // A finger or key that went down on the modem side's screen comes up there too.
  bool touch_down(unsigned pad) override {
    sim::events().post([this, pad] {
      if (finger_on_modem_) return;
      if (modem_->holds_screen() && !touch_.finger_down()) {
        finger_on_modem_ = true;
        return modem_->screen_key(pad == kCentrePad ? modem::OwnScreens::Key::kOk
                                  : pad == kBackPad ? modem::OwnScreens::Key::kBack
                                                    : modem::OwnScreens::Key::kOther);
      }
      touch_.touch(pad);
    });
    return true;
  }
  bool touch_up() override {
    sim::events().post([this] {
      if (finger_on_modem_) {
        finger_on_modem_ = false;
        return;
      }
      touch_.lift();
    });
    return true;
  }
  bool touch_sweep(unsigned from, unsigned to, sim::Nanos duration) override {
    sim::events().post([this, from, to, duration] {
      if (modem_->holds_screen()) return;  // this side's screens take no sweeps
      touch_.sweep(from, to, duration);
    });
    return true;
  }
  bool side_key(SideKey key, bool pressed) override {
    board::PushKey& k = key == SideKey::kOk ? ok_key_ : camera_key_;
    bool& on_modem = key == SideKey::kOk ? ok_on_modem_ : camera_on_modem_;
    sim::events().post([this, &k, &on_modem, key, pressed] {
      if (pressed && !k.pressed() && modem_->holds_screen()) {
        on_modem = true;
        return modem_->screen_key(key == SideKey::kOk ? modem::OwnScreens::Key::kOk
                                                      : modem::OwnScreens::Key::kOther);
      }
      if (on_modem) {
        if (!pressed) on_modem = false;
        return;
      }
      if (pressed) k.press();
      else k.release();
    });
    return true;
  }

  // The keypad a window shows beside the screen: what it shows, read inside the machine at a
  // frame, and where its touches go, from the window's thread.
  KeypadView keypad_view() const {
    KeypadView v;
    for (unsigned g = 0; g < v.guides.size(); ++g) v.guides[g] = touch_.guide_level(g);
    v.finger = touch_.finger_pad();
    v.ok = ok_key_.pressed();
    v.camera = camera_key_.pressed();
    return v;
  }
  KeypadInput keypad_input() {
    return {[this](unsigned pad) { touch_down(pad); }, [this] { touch_up(); },
            [this](bool pressed) { side_key(SideKey::kOk, pressed); },
            [this](bool pressed) { side_key(SideKey::kCamera, pressed); }};
  }

  // The modem side's slot report: main 8, sub 6, 1 for a card put in, 0 for one taken out.
  void report_slot(bool inserted) {
    modem_->send({8, 6, {static_cast<uint8_t>(inserted ? 1 : 0)}});
  }

  // What the microphone hears, through the codec's converter into the DSP's serial port:
  // "tone:HZ" a sine at a quarter of full scale (the board's test tone is tone:1000), "wav:FILE"
  // a recording played once, "none" silence. A file that cannot be played leaves the test tone.
  void connect_microphone(const std::string& mic) {
    dsp::AudioPort& port = hw_.dsp.audio_port();
    if (mic == "none") return port.set_microphone(nullptr);
    if (mic.rfind("tone:", 0) == 0) {
      const double hz = std::stod(mic.substr(5));
      if (hz == 1000) return;
      mic_ = std::make_unique<board::TestTone>(hz, 8192, 8192);
      return port.set_microphone(mic_.get());
    }
    auto wav = std::make_unique<WavSource>();
    std::string why;
    if (!wav->open(mic.substr(4), &why)) {
      std::fprintf(stderr, "phonesim: --mic: %s; the microphone hears the test tone\n", why.c_str());
      return;
    }
    mic_ = std::move(wav);
    port.set_microphone(mic_.get());
  }

  // The modem side's debug-level message (main 16, sub 13) with level 1: the serial shell on
  // the debug console wakes once the firmware's link is up.
  void wake_serial_shell() { modem_->send({16, 13, {1}}); }

  // The PC on the USB cable. The cable's detection line (GIO 7) is pulled low while it is in,
  // and the modem side, which sees the cable's power too, reports it or starts the stored mode.
  // The cable's data lines reach the phone's controller or, in the companion mode, the modem
  // side's own device, as the modem side sets the board's switch.
  void wire_pc(const std::string& capture) {
    usb_switch_ = std::make_unique<board::UsbSwitch>(chip_.usb, modem_->usb_device());
    modem_->set_usb_route([this](bool to_modem) { usb_switch_->route_to_modem(to_modem); });
    pc_ = std::make_unique<pchost::Pc>(sim::events(), *usb_switch_);
    std::string why;
    if (!capture.empty() && !pc_->open_capture(capture, &why)) {
      std::fprintf(stderr, "phonesim: %s\n", why.c_str());
    }
    pc_->set_output([this](const std::string& line) {
      log_line({sim::events().now(), line}, false);
      if (!pc_console_) return;
      const std::string text = line + "\n";
      pc_console_->write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    });
    pc_->set_cable_hook([this](bool in) {
      chip_.gpio.drive_input(kUsbDetectLine, !in, kUsbCableDriver);
      modem_->usb_cable(in);
    });
    if (pc_console_) {
      pc_console_->start_input([this](std::vector<uint8_t> bytes) {
        for (uint8_t c : bytes) {
          if (c == '\r') continue;
          if (c != '\n') {
            pc_line_.push_back(static_cast<char>(c));
            continue;
          }
          sim::events().post([this, line = std::move(pc_line_)] { pc_->console_line(line); });
          pc_line_.clear();
        }
      });
    }
  }

  bool set_debug_mask(uint32_t mask) override {
    // The machine is paused between runs, so the firmware cannot be reading it right now.
    gDebugMask = mask;
    return true;
  }

 private:
  // Runs inside the machine, as the UART model's event: one character off the wire.
  void uart0_char(uint8_t c) {
    uart0_out_.put(c);
    if (c == '\r') return;
    if (c != '\n') {
      line_.push_back(static_cast<char>(c));
      return;
    }
    LogLine line{sim::events().now(), std::move(line_)};
    line_.clear();
    log_line(line, true);
  }

  // One whole line into the run's log; a script's `until` may be waiting for it.
  void log_line(const LogLine& line, bool firmware) {
    log_.append(line.time, line.text);
    std::lock_guard<std::mutex> lock(mu_);
    if (firmware && panic_line_.empty() && is_panic_line(line.text)) {
      // The panic still has its record to store and its last lines to print: the run ends
      // when the firmware halts, or a while later if it never does.
      panic_line_ = line.text;
      sim::events().schedule_in(kPanicGrace, [] { nucleus::machine::request_stop(); });
    } else if (stop_ && !matched_ && stop_(line)) {
      matched_ = true;
      nucleus::machine::request_stop();
    }
  }

  // Powered first and switched off last, after the devices wired to its lines are gone.
  struct Power {
    Hardware& hw = power_on();
    ~Power() { power_off(); }
  } power_;
  Hardware& hw_;
  dm340::Chip& chip_;
  board::EmbeddedFlash flash_;
  board::MicroSdCard card_;
  board::TwoWireBus codec_bus_;
  board::Ak2443 codec_;
  board::ImageSensor camera_sensor_;  // shares the codec's two-wire bus
  std::unique_ptr<board::FileScene> camera_scene_;  // --camera FILE
  std::unique_ptr<board::AudioSource> mic_;         // --mic, when not the board's test tone
  board::AudioOut audio_out_;
  board::ArmAudioPort short_sounds_;  // the ARM's serial audio port into the codec's PCM input
  std::unique_ptr<board::AudioSink> sound_;
  board::TouchKeyController touch_;
  board::PushKey ok_key_;
  board::PushKey camera_key_;
  std::unique_ptr<HostPort> uart0_host_;
  bool uart0_where_is_console_;  // a program can open it (a pseudo-terminal or a TCP port)
  std::unique_ptr<HostPort> uart1_host_;
  UartOutput uart0_out_{*uart0_host_, chip_.uart0};
  UartOutput uart1_out_{*uart1_host_, chip_.uart1};
  std::unique_ptr<HostPort> modem_console_;
  std::string console_line_;  // the console's line being typed (its input thread only)
  std::unique_ptr<modem::ModemSide> modem_;
  // The pad the phone's back key sits on and its centre, which is OK too.
  static constexpr unsigned kBackPad = 5, kCentrePad = 4;
  bool finger_on_modem_ = false;
  bool ok_on_modem_ = false;
  bool camera_on_modem_ = false;
  std::unique_ptr<HostPort> pc_console_;
  std::string pc_line_;  // the PC console's line being typed (its input thread only)
  std::unique_ptr<board::UsbSwitch> usb_switch_;  // before the PC: it goes after
  std::unique_ptr<pchost::Pc> pc_;
  std::unique_ptr<ScreenOutput> display_;
  DebugLog log_;
  std::string line_;
  std::string last_card_;  // the image that was in the slot last

  std::mutex mu_;
  LineFilter stop_;
  bool matched_ = false;
  bool panicked_ = false;
  bool reset_ = false;  // the modem side restarted the phone
  std::string panic_;
  std::string panic_line_;  // the first panic line seen; the run stops at the halt
};

// A board that could not be built: it says why at its first run.
class UnbuiltBoard : public Machine {
 public:
  explicit UnbuiltBoard(std::string why) : why_(std::move(why)) {}
  sim::Nanos now() const override { return 0; }
  RunResult run_until(sim::Nanos, const LineFilter&) override {
    return {RunResult::Stop::kUnavailable, why_};
  }
  const DebugLog& log() const override { return log_; }

 private:
  std::string why_;
  DebugLog log_;
};

}  // namespace

std::unique_ptr<Machine> make_board(const Options& options, const DataFolder& data) {
  std::string error;

  auto uart0 = open_host_port(options.uart0, &error);
  if (!uart0) return std::make_unique<UnbuiltBoard>("uart0: " + error);
  auto uart1 = open_host_port(options.uart1, &error);
  if (!uart1) return std::make_unique<UnbuiltBoard>("uart1: " + error);
  std::unique_ptr<HostPort> modem_console;
  if (options.modem != "none") {
    modem_console = open_host_port(options.modem, &error);
    if (!modem_console) return std::make_unique<UnbuiltBoard>("modem: " + error);
    if (options.modem != "stdio") {
      std::fprintf(stderr, "phonesim: modem console on %s\n", modem_console->where().c_str());
    }
  }
  std::unique_ptr<HostPort> pc_console;
  if (options.pc != "none") {
    pc_console = open_host_port(options.pc, &error);
    if (!pc_console) return std::make_unique<UnbuiltBoard>("pc: " + error);
    if (options.pc != "stdio") {
      std::fprintf(stderr, "phonesim: PC console on %s\n", pc_console->where().c_str());
    }
  }
  if (data.flash_image.empty()) return std::make_unique<UnbuiltBoard>("no flash image");
  auto flash = board::CardImage::open(data.flash_image, &error);
  if (!flash) return std::make_unique<UnbuiltBoard>("flash: " + error);
  std::unique_ptr<board::CardImage> card;
  if (!options.card.empty()) {
    card = board::CardImage::open(options.card, &error);
    if (!card) return std::make_unique<UnbuiltBoard>("card: " + error);
  }
  if (!uart0->where().empty() && options.uart0 != "stdout" &&
      options.uart0.rfind("file:", 0) != 0) {
    std::fprintf(stderr, "phonesim: uart0 on %s\n", uart0->where().c_str());
  }
  if (!uart1->where().empty()) {
    std::fprintf(stderr, "phonesim: uart1 on %s\n", uart1->where().c_str());
  }
  // A person without a display (over SSH, say) still gets the phone, its screen as pictures
  // in the data folder.
  std::string note;
  auto display = make_screen_output(options.display, &note);
  if (!display && options.display == "sdl") {
    const std::string dir = data.dir + "/screen";
    display = make_screen_output("png:" + dir, &note);
    if (display) note = "no display: the screen goes to " + dir + "/screen.png";
  }
  if (!note.empty()) std::fprintf(stderr, "phonesim: %s\n", note.c_str());
  return std::make_unique<SimBoard>(options, std::move(uart0), std::move(uart1),
                                    std::move(modem_console), std::move(pc_console),
                                    std::move(flash), std::move(card),
                                    std::move(display));
}

}  // namespace phonesim
