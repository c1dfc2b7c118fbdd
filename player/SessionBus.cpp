/*
 * Claims the player's bus name, passes a disc image to a player that already holds it, or serves
 * the connection from the message loop. Connect comes first; its answer decides between HandOver
 * and Serve. Once serving, control goes round in a circle: Watch waits for the descriptor and
 * posts kWork, WindowProc calls Work, and Work ends in Arm, which lets Watch wait once more. The
 * two threads share only the descriptor, the two atomics, the pipes and the window handle.
 */
#include "player/SessionBus.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cstdio>

namespace diskorax {

namespace {

constexpr UINT kWork = WM_USER + 1;   // the watcher saw the connection ready
constexpr UINT kTickTimer = 1;
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kClass = "DiskoraSessionBus";
// The one connection the loop serves (a program has one session bus).
SessionBus* g_served = nullptr;

std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace

// The order matters: the watcher uses the pipes, the window and the connection's descriptor, so it
// is joined before any of them goes. The stop byte wakes it from either of its two polls.
SessionBus::~SessionBus() {
  if (watcher_.joinable()) {
    char b = 0;
    if (write(stopPipe_[1], &b, 1) < 0) {}
    watcher_.join();
  }
  for (int fd : {armPipe_[0], armPipe_[1], stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) close(fd);
  if (g_served == this) g_served = nullptr;
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  if (bus_) sd_bus_flush_close_unref(bus_);
}

SessionBus::Start SessionBus::Connect() {
  if (sd_bus_open_user(&bus_) < 0) {
    bus_ = nullptr;
    return Start::kNoBus;
  }
  // With flags 0 the request neither queues nor replaces an owner, so a name held elsewhere comes
  // back as -EEXIST. The connection then stays open, because HandOver calls through it.
  int r = sd_bus_request_name(bus_, kName, 0);
  if (r >= 0) {
    owned_ = true;
    return Start::kOwned;
  }
  if (r == -EEXIST) return Start::kTaken;
  sd_bus_flush_close_unref(bus_);
  bus_ = nullptr;
  return Start::kNoBus;
}

bool SessionBus::HandOver(const std::string& image) {
  if (!bus_) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  bool ok = sd_bus_call_method(bus_, kName, kPath, "org.mpris.MediaPlayer2", "Raise", &error, nullptr, "") >= 0;
  sd_bus_error_free(&error);
  if (ok && !image.empty()) {
    char resolved[PATH_MAX];
    // The running player may have another working directory, so a relative path is made absolute
    // first. If realpath fails, the path goes over as given.
    std::string path = realpath(image.c_str(), resolved) ? resolved : image;
    error = SD_BUS_ERROR_NULL;
    ok = sd_bus_call_method(bus_, kName, kPath, "org.mpris.MediaPlayer2.Player", "OpenUri", &error, nullptr, "s",
                            FileUri(path).c_str()) >= 0;
    if (!ok) std::fprintf(stderr, "DISKORAX: the running player did not take %s: %s\n", image.c_str(),
                          error.message ? error.message : "no answer");
    sd_bus_error_free(&error);
  }
  return ok;
}

void SessionBus::Serve(HWND owner, std::function<void()> afterWork, UINT tickMs) {
  if (!bus_) return;
  owner_ = owner;
  afterWork_ = std::move(afterWork);
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = rt::ProgramInstance();
    wc.lpszClassName = kClass;
    registered = RegisterClass(&wc) != 0;
  }
  window_ = CreateWindow(kClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, rt::ProgramInstance(), nullptr);
  if (!window_) return;
  // Set only after CreateWindow returns, so messages sent during creation go to DefWindowProc.
  g_served = this;
  if (pipe(armPipe_) != 0 || pipe(stopPipe_) != 0) return;
  SetTimer(window_, kTickTimer, tickMs, nullptr);
  fd_ = sd_bus_get_fd(bus_);
  watcher_ = std::thread([this] { Watch(); });
  // The first round is run by hand: it handles what already waits and arms the watcher, which
  // otherwise would block on the empty arm pipe.
  Work();
}

LRESULT CALLBACK SessionBus::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  SessionBus* self = g_served && g_served->window_ == hwnd ? g_served : nullptr;
  // Once the main window is gone nothing is answered: its object may be too.
  if (self && !IsWindow(self->owner_)) self = nullptr;
  if (self && msg == kWork) {
    self->Work();
    return 0;
  }
  if (self && msg == WM_TIMER && wParam == kTickTimer) {
    if (self->afterWork_) self->afterWork_();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// On the loop's thread: sd-bus reads, answers and sends what waits, then the
// player's changes go out, then the watcher waits again.
void SessionBus::Work() {
  // At most 64 steps a round, so that a busy connection cannot hold up the message loop.
  for (int guard = 0; guard < 64 && sd_bus_process(bus_, nullptr) > 0; ++guard) {
  }
  if (afterWork_) afterWork_();
  sd_bus_flush(bus_);
  Arm();
}

// Stores the events and the time-out before writing the byte, as the watcher reads them once the
// byte arrives.
void SessionBus::Arm() {
  int e = sd_bus_get_events(bus_);
  uint64_t usec = UINT64_MAX;
  sd_bus_get_timeout(bus_, &usec);
  events_ = static_cast<short>(e < 0 ? POLLIN : e);
  if (usec == UINT64_MAX) {
    timeoutMs_ = -1;
  } else {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t nowUsec = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
    // sd-bus gives an absolute monotonic time in microseconds, poll wants milliseconds from now.
    // Rounding up avoids waking too early: 1500 left gives 2, not 1. The cap of 60000 merely
    // brings an extra round.
    timeoutMs_ = usec <= nowUsec ? 0 : static_cast<int>(std::min<uint64_t>((usec - nowUsec + 999) / 1000, 60000));
  }
  char b = 1;
  if (write(armPipe_[1], &b, 1) < 0) {}
}

// The watcher's thread: no sd-bus call here, only the descriptor.
void SessionBus::Watch() {
  const int fd = fd_;
  for (;;) {
    pollfd armed[2] = {{armPipe_[0], POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(armed, 2, -1) < 0) continue;
    if (armed[1].revents) return;
    char b;
    // One byte allows one wait. Without it a descriptor still readable would make the loop post
    // kWork again and again before the first was handled.
    if (read(armPipe_[0], &b, 1) <= 0) return;
    pollfd ready[2] = {{fd, events_.load(), 0}, {stopPipe_[0], POLLIN, 0}};
    // A time-out posts kWork just as traffic does, since sd-bus has to be called for its own
    // deadlines too.
    poll(ready, 2, timeoutMs_.load());
    if (ready[1].revents) return;
    PostMessage(window_, kWork, 0, 0);
  }
}

}  // namespace diskorax
