// Choosing the backend: DISKORA_BACKEND names it; otherwise SDL when a display is
// there and an SDL backend is built in, else headless. An SDL backend registers
// its factory under "sdl" with RegisterBackendFactory.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "backend/headless/HeadlessBackend.h"
#include "window/WindowManager.h"

namespace rt {
namespace {

std::recursive_mutex g_mu;
std::unique_ptr<Backend> g_backend;
std::atomic<Backend*> g_fast{nullptr};
std::string g_requested;

std::map<std::string, BackendFactory>& Factories() {
  static std::map<std::string, BackendFactory> f;
  return f;
}

std::unique_ptr<Backend> Make(const std::string& name) {
  if (name == "headless") return std::make_unique<HeadlessBackend>();
  auto it = Factories().find(name);
  if (it == Factories().end()) return nullptr;
  return it->second();
}

}  // namespace

void RegisterBackendFactory(const std::string& name, BackendFactory factory) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  Factories()[name] = std::move(factory);
}

bool UseBackend(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (g_backend) return name == g_backend->Name();
  if (name != "headless" && !Factories().count(name)) return false;
  g_requested = name;
  return true;
}

Backend& CurrentBackend() {
  if (Backend* b = g_fast.load(std::memory_order_acquire)) return *b;
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (g_backend) return *g_backend;
  std::string name = g_requested;
  bool explicitChoice = !name.empty();
  if (name.empty()) {
    if (const char* e = std::getenv("DISKORA_BACKEND"); e && *e) {
      name = e;
      explicitChoice = true;
    }
  }
  if (name.empty()) {
    bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    name = (display && Factories().count("sdl")) ? "sdl" : "headless";
    if (!display) {
      // Without a word the program would seem to hang: say once where the windows are.
      const char* shots = std::getenv("DISKORA_SCREENSHOT_DIR");
      if (shots && *shots)
        std::fprintf(stderr,
                     "diskora runtime: no display (DISPLAY is not set): the windows are drawn in memory and "
                     "written to %s as PNG\n",
                     shots);
      else
        std::fprintf(stderr,
                     "diskora runtime: no display (DISPLAY is not set): the windows are drawn in memory only; set "
                     "DISPLAY to see them, or DISKORA_SCREENSHOT_DIR to have them written as PNG\n");
    }
  }
  g_backend = Make(name);
  if (!g_backend) {
    if (explicitChoice && name != "headless")
      std::fprintf(stderr, "diskora runtime: backend \"%s\" is not available, using headless\n", name.c_str());
    g_backend = std::make_unique<HeadlessBackend>();
  }
  wm::ApplyScreenSize(g_backend->ScreenSize());
  g_fast.store(g_backend.get(), std::memory_order_release);
  return *g_backend;
}

}  // namespace rt

namespace rt::wm {
Backend& Display() { return CurrentBackend(); }
// Other threads only wake a backend that exists: creating one there (SDL wants
// the main thread) would be wrong, and no loop can sleep before it exists.
Backend* ExistingBackend() { return g_fast.load(std::memory_order_acquire); }
}  // namespace rt::wm
