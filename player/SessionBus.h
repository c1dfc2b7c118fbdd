// SessionBus: the player's connection to the desktop's session bus, through
// sd-bus, and its place in the message loop.
//
// Every call into sd-bus happens on the message loop's thread. A small
// watcher thread only waits on the connection's descriptor (with the events
// and the time-out sd-bus asked for) and posts a message to the bus's hidden
// window when there is something to do; the loop's thread then lets sd-bus
// work and arms the watcher again. Without a session bus nothing of this
// exists and the player runs as without a desktop.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "runtime/windows.h"

struct sd_bus;
struct sd_bus_slot;

namespace diskorax {

class SessionBus {
 public:
  // The player's well-known name: one player per user answers under it.
  static constexpr const char* kName = "org.mpris.MediaPlayer2.diskora";

  SessionBus() = default;
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Connects and asks for the name. kNoBus: no session bus (or it refused
  // us); kOwned: the name is ours; kTaken: another player holds it.
  enum class Start { kNoBus, kOwned, kTaken };
  Start Connect();
  // Raises the player that holds the name and hands it a disc image (empty:
  // none). True when it answered.
  bool HandOver(const std::string& image);

  // From now on the loop's thread serves the connection while `owner` (the
  // main window) lives; `afterWork` runs after each round of it and every
  // `tickMs` (to notice the player's changes).
  void Serve(HWND owner, std::function<void()> afterWork, UINT tickMs);

  sd_bus* Bus() const { return bus_; }
  bool Owned() const { return owned_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Work();
  void Arm();
  void Watch();

  sd_bus* bus_ = nullptr;
  HWND window_ = 0;
  HWND owner_ = 0;
  bool owned_ = false;
  std::function<void()> afterWork_;
  std::thread watcher_;
  int armPipe_[2] = {-1, -1};   // the loop's thread writes a byte: wait again
  int stopPipe_[2] = {-1, -1};  // closed: the watcher ends
  int fd_ = -1;                 // the connection's descriptor, for the watcher
  std::atomic<short> events_{0};   // what the watcher waits for, set before arming
  std::atomic<int> timeoutMs_{-1};
};

}  // namespace diskorax
