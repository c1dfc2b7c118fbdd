/*
 * Gives each test a fresh player on a simulated disc. SetUp clears the state kept outside the
 * fixture and installs an empty command line, which Arguments can replace before Start builds the
 * application. Close, or TearDown if the window is still there, ends it.
 */
#include "PlayerRun.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "player/PlayerModule.h"

namespace player_test {

void PlayerRun::SetUp() {
  InitPlayerProgram();
  rt::testing::Reset();
  diskorax::ResetModule();
  rt::SetApplicationActive(true);
  std::filesystem::remove(SettingsPath());
  setenv("DISKORA_CDAUDIO", "sim:", 1);
  ASSERT_TRUE(rt::SimDriveControl::Reset(kThreeTracks));
  Arguments({});
}

void PlayerRun::TearDown() {
  if (H()) Close();
  app_.reset();
  rt::testing::SetIdleHook(nullptr);
}

void PlayerRun::Arguments(std::vector<std::string> args) {
  args_ = {"DISKORAX"};
  args_.insert(args_.end(), args.begin(), args.end());
  argv_.clear();
  // These pointers lead into the strings of args_, so args_ must be complete first and stay
  // unchanged while argv_ is in use.
  for (std::string& a : args_) argv_.push_back(a.data());
  argv_.push_back(nullptr);
  rt::InitProgram(static_cast<int>(args_.size()), argv_.data());
}

void PlayerRun::Start(std::unique_ptr<diskorax::PlayerApp> app) {
  app_ = app ? std::move(app) : std::make_unique<diskorax::PlayerApp>("Diskora", rt::ProgramInstance(), SW_SHOWNORMAL);
  app_->InitInstance();
  rt::testing::PumpUntilIdle();
}

void PlayerRun::Close() {
  HWND h = H();
  if (h && IsWindow(h)) SendMessage(h, WM_CLOSE, 0, 0);
  // Lets messages the close left behind run while the application object still exists.
  rt::testing::PumpUntilIdle();
  app_.reset();
}

RECT PlayerRun::WindowRect() const {
  RECT r{};
  GetWindowRect(H(), &r);
  return r;
}

RECT PlayerRun::ChildRect(HWND child) const {
  RECT r{};
  GetWindowRect(child, &r);
  // Only the corner is converted; width and height come from the screen rectangle.
  POINT p{r.left, r.top};
  ScreenToClient(H(), &p);
  return RECT{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
}

bool PlayerRun::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                          std::chrono::milliseconds step) {
  auto until = std::chrono::steady_clock::now() + limit;
  // With a limit of zero, `done` is never asked and the answer is false.
  while (std::chrono::steady_clock::now() < until) {
    rt::testing::PumpUntilIdle();
    if (done()) return true;
    std::this_thread::sleep_for(step);
  }
  return false;
}

}  // namespace player_test
