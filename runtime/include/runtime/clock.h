// The runtime clock and the pollers that ride on it.
//
// Every time-driven part of the runtime (timers, a simulated CD drive) reads the
// clock through rt::Now(). Normal runs use the real monotonic clock; tests switch
// to the virtual clock and move it by hand, so a test can hold a button for
// 250 ms without waiting 250 ms.
//
// A poller is a function the message loop calls on its own thread whenever it
// looks for work and whenever the virtual clock moves. It returns how many
// milliseconds may pass before it wants to be called again (rt::kNoDeadline if it
// has nothing pending); the loop sleeps no longer than the smallest answer.
// Pollers are added and removed on the window thread too (the simulated drive,
// opened there through the multimedia calls, is the one user); the table has
// no lock.
#pragma once

#include <functional>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

namespace rt {

constexpr DWORD kNoDeadline = 0xFFFFFFFFu;

DWORD Now();                       // milliseconds since the runtime started
void UseVirtualClock(bool on);     // tests: freeze the clock at its present value
bool VirtualClock();
void AdvanceClock(DWORD ms);       // tests: move the virtual clock; runs the pollers

using Poller = std::function<DWORD(DWORD now)>;
int AddPoller(Poller poller);      // returns an id for RemovePoller
void RemovePoller(int id);
DWORD RunPollers();                // called by the message loop; smallest wait asked for

}  // namespace rt

DWORD GetTickCount();
DWORD GetCurrentTime();

RT_API_END
