#include "platform/modem/own_screens.h"

#include <algorithm>

namespace modem {
namespace {

// This side's own type: 5 x 8 cells, one byte a column (bit 0 at the top), printable ASCII.
constexpr uint8_t kGlyphs[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x56, 0x20, 0x50}, {0x00, 0x08, 0x07, 0x03, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x2A, 0x1C, 0x7F, 0x1C, 0x2A}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x80, 0x70, 0x30, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x00, 0x60, 0x60, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x72, 0x49, 0x49, 0x49, 0x46}, {0x21, 0x41, 0x49, 0x4D, 0x33}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x31}, {0x41, 0x21, 0x11, 0x09, 0x07},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x46, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x00, 0x14, 0x00, 0x00},
    {0x00, 0x40, 0x34, 0x00, 0x00}, {0x00, 0x08, 0x14, 0x22, 0x41}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x59, 0x09, 0x06}, {0x3E, 0x41, 0x5D, 0x59, 0x4E},
    {0x7C, 0x12, 0x11, 0x12, 0x7C}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x41, 0x3E}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x73}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x1C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x26, 0x49, 0x49, 0x49, 0x32}, {0x03, 0x01, 0x7F, 0x01, 0x03}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x59, 0x49, 0x4D, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x41},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x41, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x03, 0x07, 0x08, 0x00}, {0x20, 0x54, 0x54, 0x78, 0x40},
    {0x7F, 0x28, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x28}, {0x38, 0x44, 0x44, 0x28, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x00, 0x08, 0x7E, 0x09, 0x02}, {0x18, 0xA4, 0xA4, 0x9C, 0x78},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x40, 0x3D, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x78, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0xFC, 0x18, 0x24, 0x24, 0x18},
    {0x18, 0x24, 0x24, 0x18, 0xFC}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x24},
    {0x04, 0x04, 0x3F, 0x44, 0x24}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x4C, 0x90, 0x90, 0x90, 0x7C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x77, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};

constexpr uint32_t kBackground = dm340::rgb(0x10, 0x18, 0x30);
constexpr uint32_t kBar = dm340::rgb(0x30, 0x50, 0x90);
constexpr uint32_t kText = dm340::rgb(0xFF, 0xFF, 0xFF);
constexpr uint32_t kDim = dm340::rgb(0xA0, 0xB0, 0xC8);
constexpr uint32_t kField = dm340::rgb(0xFF, 0xFF, 0xFF);
constexpr uint32_t kFieldText = dm340::rgb(0x00, 0x00, 0x00);

constexpr uint32_t kLockKey = 16;
constexpr uint8_t kLockSub = 4;

void fill(dm340::Picture& p, int x0, int y0, int w, int h, uint32_t c) {
  for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) p.at(x, y) = c;
  }
}

int text_width(const std::string& s, int scale) { return int(s.size()) * 6 * scale - scale; }

void text(dm340::Picture& p, int x, int y, const std::string& s, int scale, uint32_t c) {
  for (char ch : s) {
    const unsigned code = static_cast<unsigned char>(ch);
    const uint8_t* g = kGlyphs[code >= 32 && code < 127 ? code - 32 : '?' - 32];
    for (int col = 0; col < 5; ++col) {
      for (int row = 0; row < 8; ++row) {
        if (g[col] & (1u << row)) fill(p, x + col * scale, y + row * scale, scale, scale, c);
      }
    }
    x += 6 * scale;
  }
}

void centred(dm340::Picture& p, int y, const std::string& s, int scale, uint32_t c) {
  text(p, (p.width - text_width(s, scale)) / 2, y, s, scale, c);
}

std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c >= 32 && c < 127 ? char(c) : '?';
  return out;
}

std::vector<uint8_t> utf16_with_end(const std::u16string& s) {
  std::vector<uint8_t> out;
  for (char16_t c : s) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// The self-portrait preview, 4:2:2 (Cb Y Cr Y), scaled by nearest pixel into the box.
void preview(dm340::Picture& p, const std::vector<uint8_t>& frame, int x0, int y0, int w, int h) {
  constexpr int kW = 220, kH = 176;
  if (frame.size() < size_t(kW) * kH * 2) return fill(p, x0, y0, w, h, 0);
  auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = (y * kH / h) * kW + x * kW / w;
      const uint8_t* pair = &frame[size_t(i & ~1) * 2];
      const double l = pair[1 + 2 * (i & 1)], cb = pair[0] - 128.0, cr = pair[2] - 128.0;
      p.at(x0 + x, y0 + y) = dm340::rgb(clamp(l + 1.402 * cr), clamp(l - 0.344136 * cb - 0.714136 * cr),
                                        clamp(l + 1.772 * cb));
    }
  }
}

}  // namespace

OwnScreens::~OwnScreens() {
  if (timer_) events_.cancel(timer_);
}

void OwnScreens::from_phone(const Message& m) {
  if (!enabled_ && kind_ == Kind::kNone) return;
  if (m.main == 32 && m.sub == 3) {  // connect the stereo headset
    if (kind_ == Kind::kNone) start(Kind::kHeadset);
  } else if (m.main == 64 && m.sub == 3) {  // the self shot begins
    if (kind_ == Kind::kNone) start(Kind::kSelfShot);
  } else if (m.main == 256 && m.sub == 3) {  // take the screen now
    if (kind_ == Kind::kSelfShot && !held_) take();
  } else if (m.main == 64 && m.sub == 5) {  // no room for the self shot
    if (kind_ == Kind::kSelfShot && held_) {
      show(Phase::kMemoryFull);
      after(kShowResult, [this] { stop_self_shot(); });
    }
  } else if (m.main == 4 && m.sub == 10 && m.payload.size() >= 2) {  // a text entry
    if (kind_ != Kind::kNone) return;
    text_app_ = m.payload[0];
    text_kind_ = m.payload[1];
    text_.clear();
    for (size_t i = 2; i + 1 < m.payload.size(); i += 2) {
      const char16_t c = char16_t(m.payload[i] | (m.payload[i + 1] << 8));
      if (c == 0) break;
      text_ += c;
    }
    start(Kind::kText);
  } else if (m.main == 4 && m.sub == 30 && m.payload.size() == 1) {  // is the name free
    if (kind_ != Kind::kText || phase_ != Phase::kChecking) return;
    if (m.payload[0] == 1) {
      hooks_.send({32, 14, utf16_with_end(text_)});
      give_back();
    } else {
      show(Phase::kInUse);
    }
  }
}

void OwnScreens::from_console(const Message& m) {
  if (kind_ == Kind::kNone) return;
  if (!held_) {
    hooks_.say("the console answers: this side's screen is not shown");
    return end();
  }
  if (m.main == kLockKey && m.sub == kLockSub && m.payload.size() >= 2 && m.payload[1] == 0x11) {
    held_ = false;  // the console gave the screen back itself
    return end();
  }
  const bool answer = (kind_ == Kind::kText && m.main == 32 && m.sub == 14) ||
                      (kind_ == Kind::kHeadset && m.main == 256 && m.sub == 3) ||
                      (kind_ == Kind::kSelfShot && m.main == 512 && m.sub == 8);
  if (answer) return give_back();
  if (kind_ == Kind::kText && m.main == 32 && m.sub == 39) {
    text_.clear();
    for (size_t i = 0; i + 1 < m.payload.size(); i += 2) {
      const char16_t c = char16_t(m.payload[i] | (m.payload[i + 1] << 8));
      if (c == 0) break;
      text_ += c;
    }
    show(Phase::kChecking);
  }
}

void OwnScreens::key(Key k) {
  if (!held_ || k == Key::kOther) return;
  switch (phase_) {
    case Phase::kSearching:
      headset_answer();  // cut short: no headset
      return give_back();
    case Phase::kNotFound:
    case Phase::kMemoryFull:
      return kind_ == Kind::kSelfShot ? stop_self_shot() : give_back();
    case Phase::kCounting:
      return k == Key::kOk ? capture() : stop_self_shot();
    case Phase::kTaken:
      return stop_self_shot();
    case Phase::kEntry:
    case Phase::kInUse:
      return k == Key::kOk ? accept_text() : cancel_text();
    case Phase::kChecking:
      if (k == Key::kBack) cancel_text();
      return;
    case Phase::kSwitching:
      return;
  }
}

void OwnScreens::start(Kind kind) {
  kind_ = kind;
  held_ = false;
  answered_ = false;
  phase_ = Phase::kSwitching;
  after(kSwitchDelay, [this] { take(); });
}

void OwnScreens::take() {
  held_ = true;
  hooks_.say("takes the screen");
  hooks_.send({kLockKey, kLockSub, {0x01, 0x10}});
  switch (kind_) {
    case Kind::kHeadset:
      show(Phase::kSearching);
      after(kSearch, [this] {
        headset_answer();
        show(Phase::kNotFound);
        after(kShowResult, [this] { give_back(); });
      });
      break;
    case Kind::kSelfShot:
      hooks_.send({512, 7, {}});
      count_ = kCountdown;
      show(Phase::kCounting);
      after(sim::kSecond, [this] { tick(); });
      break;
    case Kind::kText:
      show(Phase::kEntry);
      after(kEntryTimeout, [this] { cancel_text(); });
      break;
    case Kind::kNone:
      break;
  }
}

void OwnScreens::tick() {
  if (--count_ > 0) {
    show(Phase::kCounting);
    return after(sim::kSecond, [this] { tick(); });
  }
  capture();
}

void OwnScreens::capture() {
  hooks_.send({512, 14, {}});
  show(Phase::kTaken);
  after(kShowTaken, [this] { stop_self_shot(); });
}

void OwnScreens::stop_self_shot() {
  hooks_.send({512, 8, {}});
  give_back();
}

void OwnScreens::headset_answer() {
  if (answered_) return;
  answered_ = true;
  hooks_.send({256, 3, {0x00, 0x00}});  // not connected, no audio link
}

void OwnScreens::accept_text() {
  if (text_kind_ == 20 || text_kind_ == 21) {
    hooks_.send({32, 39, utf16_with_end(text_)});
    return show(Phase::kChecking);
  }
  hooks_.send({32, 14, utf16_with_end(text_)});
  give_back();
}

void OwnScreens::cancel_text() {
  if (text_app_ == 1) hooks_.send({32, 14, {0, 0}});
  give_back();
}

void OwnScreens::give_back() {
  if (held_) {
    hooks_.say("gives the screen back");
    hooks_.send({kLockKey, kLockSub, {0x00, 0x11}});
  }
  held_ = false;
  end();
}

void OwnScreens::end() {
  if (timer_) events_.cancel(timer_);
  timer_ = 0;
  kind_ = Kind::kNone;
  phase_ = Phase::kSwitching;
}

void OwnScreens::after(sim::Nanos delay, std::function<void()> fn) {
  if (timer_) events_.cancel(timer_);
  timer_ = events_.schedule_in(delay, [this, fn = std::move(fn)] {
    timer_ = 0;
    fn();
  });
}

void OwnScreens::show(Phase phase) {
  phase_ = phase;
  switch (phase) {
    case Phase::kSearching: hooks_.say("screen: Searching for headsets..."); break;
    case Phase::kNotFound: hooks_.say("screen: No headset found"); break;
    case Phase::kCounting: hooks_.say("screen: Self shot " + std::to_string(count_)); break;
    case Phase::kTaken: hooks_.say("screen: Picture taken"); break;
    case Phase::kMemoryFull: hooks_.say("screen: Memory full"); break;
    case Phase::kEntry: hooks_.say("screen: Enter name " + narrow(text_)); break;
    case Phase::kChecking: hooks_.say("screen: Checking name " + narrow(text_)); break;
    case Phase::kInUse: hooks_.say("screen: Name already in use"); break;
    case Phase::kSwitching: break;
  }
}

dm340::Picture OwnScreens::picture() const {
  dm340::Picture p(kWidth, kHeight, kBackground);
  if (!held_) return p;
  std::string title, line1, line2, hint;
  switch (kind_) {
    case Kind::kHeadset: title = "Bluetooth"; break;
    case Kind::kSelfShot: title = "Self shot"; break;
    case Kind::kText: title = "Enter name"; break;
    case Kind::kNone: break;
  }
  fill(p, 0, 0, kWidth, 28, kBar);
  text(p, 8, 6, title, 2, kText);
  switch (phase_) {
    case Phase::kSearching:
      centred(p, 96, "Searching for", 2, kText);
      centred(p, 120, "headsets...", 2, kText);
      hint = "Back: cancel";
      break;
    case Phase::kNotFound:
      centred(p, 108, "No headset found", 2, kText);
      hint = "OK";
      break;
    case Phase::kCounting:
    case Phase::kTaken: {
      std::vector<uint8_t> frame;
      const bool have = hooks_.preview && hooks_.preview(&frame);
      preview(p, have ? frame : std::vector<uint8_t>{}, 50, 34, 220, 176);
      if (phase_ == Phase::kCounting) {
        const std::string n = std::to_string(count_);
        text(p, (kWidth - text_width(n, 6)) / 2, 98, n, 6, kText);
        hint = "OK: shoot  Back: cancel";
      } else {
        centred(p, 112, "Picture taken", 2, kText);
      }
      break;
    }
    case Phase::kMemoryFull:
      centred(p, 108, "Memory full", 2, kText);
      hint = "OK";
      break;
    case Phase::kEntry:
    case Phase::kChecking:
    case Phase::kInUse: {
      fill(p, 16, 90, kWidth - 32, 30, kField);
      const std::string shown = narrow(text_).substr(0, 22);
      text(p, 24, 97, shown + (phase_ == Phase::kEntry ? "_" : ""), 2, kFieldText);
      if (phase_ == Phase::kInUse) centred(p, 140, "Name already in use", 2, kText);
      if (phase_ == Phase::kChecking) centred(p, 140, "Checking...", 2, kDim);
      hint = "OK: save   Back: cancel";
      break;
    }
    case Phase::kSwitching:
      break;
  }
  if (!hint.empty()) {
    fill(p, 0, kHeight - 24, kWidth, 24, kBar);
    centred(p, kHeight - 20, hint, 2, kDim);
  }
  return p;
}

}  // namespace modem
