/*
 * Gives the runtime its millisecond time, real since start-up or virtual and moved by hand, and
 * runs the registered pollers against it. RunPollers returns the shortest wait any of them asks
 * for, or kNoDeadline when there are none.
 */
#include "runtime/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace rt {
namespace {

using Steady = std::chrono::steady_clock;
const Steady::time_point g_start = Steady::now();
std::atomic<bool> g_virtual{false};
std::atomic<DWORD> g_virtualNow{0};

std::map<int, Poller>& Pollers() {
  static std::map<int, Poller> pollers;
  return pollers;
}
int g_nextPoller = 1;

DWORD RealNow() {
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - g_start).count());
}

}  // namespace

DWORD Now() { return g_virtual ? g_virtualNow.load() : RealNow(); }

void UseVirtualClock(bool on) {
  // Starts virtual time at the current real time, so that Now() does not jump when the switch is
  // made.
  if (on && !g_virtual) g_virtualNow = RealNow();
  g_virtual = on;
}

bool VirtualClock() { return g_virtual; }

void AdvanceClock(DWORD ms) {
  g_virtualNow += ms;
  RunPollers();
}

int AddPoller(Poller poller) {
  int id = g_nextPoller++;
  Pollers()[id] = std::move(poller);
  return id;
}

void RemovePoller(int id) { Pollers().erase(id); }

DWORD RunPollers() {
  DWORD wait = kNoDeadline;
  DWORD now = Now();
  // A poller may add or remove pollers; walk a snapshot of the ids.
  std::vector<int> ids;
  for (auto& [id, p] : Pollers()) ids.push_back(id);
  for (int id : ids) {
    auto it = Pollers().find(id);
    if (it == Pollers().end()) continue;
    // A copy, because a poller that removes itself would otherwise destroy the callable while it
    // runs.
    Poller p = it->second;
    wait = std::min(wait, p(now));
  }
  return wait;
}

}  // namespace rt

DWORD GetTickCount() { return rt::Now(); }
DWORD GetCurrentTime() { return rt::Now(); }
