// The modem side's own screens: what it shows when the application processor hands it the
// screen for something only this side can do, and how it gives the screen back.
//
// Three requests of the application processor start one:
// - the headset connection (32 3): "Searching for headsets..." and, as no headset answers here,
//   "No headset found"; the answer 256 3 00 00 goes out when the search ends or is cut short;
// - the self shot (64 3, then the request to take the screen, 256 3): a count-down over the
//   self-portrait preview the phone streams through the screen socket, then the capture
//   (512 14), and the self camera stopped (512 8) before the screen goes back;
// - a text entry (4 10: app, kind, the proposed name in UTF-16LE): the name, which OK accepts;
//   kinds 20 and 21 first ask whether the name is free (32 39, answered 4 30 01|00); the name
//   goes out as 32 14. Back answers the camera's and the video view's entries (app 1) with an
//   empty name, which changes nothing there, and the others with nothing.
//
// The person needs a moment to switch screens: this side takes the screen kSwitchDelay after
// the request (at once on the self shot's own request to take it) by the lock key 16 4 01 10,
// and gives it back by 16 4 00 11. While it holds the screen it has the keys: OK accepts, back
// cancels. Each screen ends by itself too: the search and the count-down run their course, and
// a text entry nobody touches for kEntryTimeout is cancelled.
//
// The console may answer on purpose: a message it sends before the screen is taken drops this
// side's screen altogether; afterwards, the console's answer to the screen on show (the typed
// name, the headset's answer, the self camera's stop) ends it and the screen goes back, and a
// lock key from the console that gives the screen back ends it silently.

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dm340/picture.h"
#include "platform/modem/link_peer.h"
#include "platform/port/simtime.h"

namespace modem {

class OwnScreens {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr sim::Nanos kSwitchDelay = 2500 * sim::kMilli;
  static constexpr sim::Nanos kSearch = 4 * sim::kSecond;
  static constexpr sim::Nanos kShowResult = 3 * sim::kSecond;
  static constexpr int kCountdown = 3;  // seconds before the self shot
  static constexpr sim::Nanos kShowTaken = 1500 * sim::kMilli;
  static constexpr sim::Nanos kEntryTimeout = 60 * sim::kSecond;

  enum class Key { kOk, kBack, kOther };

  struct Hooks {
    std::function<void(const Message&)> send;
    std::function<void(const std::string&)> say;
    // The last self-portrait frame of the screen socket (4:2:2, 220 x 176); false before any.
    std::function<bool(std::vector<uint8_t>*)> preview;
  };

  OwnScreens(sim::EventQueue& events, Hooks hooks) : events_(events), hooks_(std::move(hooks)) {}
  ~OwnScreens();
  OwnScreens(const OwnScreens&) = delete;
  OwnScreens& operator=(const OwnScreens&) = delete;

  void from_phone(const Message& m);
  void from_console(const Message& m);
  void key(Key k);

  // Off, this side stays silent on a hand-over, as a modem side busy elsewhere would: the phone
  // is left to find its own way back. A screen already under way runs its course.
  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  bool holds_screen() const { return held_; }
  // What this side shows while it holds the screen, as the person sees it (landscape).
  dm340::Picture picture() const;

 private:
  enum class Kind { kNone, kHeadset, kSelfShot, kText };
  enum class Phase {
    kSwitching,  // asked for, the screen not taken yet
    kSearching, kNotFound,                   // headset
    kCounting, kTaken, kMemoryFull,          // self shot
    kEntry, kChecking, kInUse,               // text entry
  };

  void start(Kind kind);
  void take();
  void give_back();
  void end();  // without a word to the phone
  void after(sim::Nanos delay, std::function<void()> fn);
  void show(Phase phase);
  void headset_answer();
  void capture();
  void stop_self_shot();
  void accept_text();
  void cancel_text();
  void tick();

  sim::EventQueue& events_;
  Hooks hooks_;
  Kind kind_ = Kind::kNone;
  Phase phase_ = Phase::kSwitching;
  bool held_ = false;
  bool answered_ = false;
  bool enabled_ = true;
  int count_ = 0;
  uint8_t text_app_ = 0, text_kind_ = 0;
  std::u16string text_;
  sim::EventId timer_ = 0;
};

}  // namespace modem
