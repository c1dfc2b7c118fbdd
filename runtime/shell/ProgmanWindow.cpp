// The "progman" window: Program Manager's side of the DDE conversation.
//
// WM_DDE_INITIATE (wParam client, lParam MAKELPARAM(application, topic)) for
// "PROGMAN" (or a null atom) is answered at once with WM_DDE_ACK sent to the
// client, carrying two new atoms the client deletes. WM_DDE_EXECUTE (lParam
// MAKELPARAM(0, commands)) is answered with a posted WM_DDE_ACK, MAKELPARAM(
// status, commands): status 0x8000 when the commands were carried out, 0 when
// not; the client frees the block. WM_DDE_TERMINATE from a client is answered
// in kind. Requests, advises and pokes are declined with a negative ack.
#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/window.h"
#include "shell/ProgramManager.h"

namespace rt {
namespace {

constexpr WORD kAckPositive = 0x8000;

struct Service {
  HWND window = 0;
  std::unique_ptr<ProgramManager> manager;
  std::vector<HWND> clients;
  bool registered = false;
};

Service& S() {
  static Service s;
  return s;
}

bool AtomIs(ATOM atom, const char* name) {
  if (atom == 0) return true;   // any application, any topic
  char buf[256];
  UINT n = GlobalGetAtomName(atom, buf, sizeof buf);
  return n > 0 && strcasecmp(buf, name) == 0;
}

bool InConversation(HWND client) {
  auto& c = S().clients;
  return std::find(c.begin(), c.end(), client) != c.end();
}

void OnInitiate(HWND self, HWND client, ATOM app, ATOM topic) {
  if (client == self || !IsWindow(client)) return;
  if (!AtomIs(app, "PROGMAN") || !AtomIs(topic, "PROGMAN")) return;
  if (!InConversation(client)) S().clients.push_back(client);
  ATOM a = GlobalAddAtom("PROGMAN");
  ATOM t = GlobalAddAtom("PROGMAN");
  SendMessage(client, WM_DDE_ACK, self, MAKELPARAM(a, t));
}

void OnExecute(HWND self, HWND client, HGLOBAL commands) {
  bool done = false;
  if (InConversation(client) && S().manager) {
    DWORD size = GlobalSize(commands);
    const char* text = static_cast<const char*>(GlobalLock(commands));
    if (text) {
      // The text must end inside its block; a block without its zero is refused.
      size_t n = strnlen(text, size);
      if (n < size) done = S().manager->Execute(std::string_view(text, n));
      GlobalUnlock(commands);
    }
  }
  if (!PostMessage(client, WM_DDE_ACK, self, MAKELPARAM(done ? kAckPositive : 0, commands))) {
    GlobalFree(commands);   // nobody is left to free it
  }
}

void OnTerminate(HWND self, HWND client) {
  auto& c = S().clients;
  auto it = std::find(c.begin(), c.end(), client);
  if (it == c.end()) return;   // the answer to a terminate of ours
  c.erase(it);
  PostMessage(client, WM_DDE_TERMINATE, self, 0);
}

LRESULT CALLBACK ProgmanProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = static_cast<HWND>(wParam);
  switch (msg) {
    case WM_DDE_INITIATE:
      OnInitiate(hwnd, client, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DDE_EXECUTE:
      OnExecute(hwnd, client, HIWORD(lParam));
      return 0;
    case WM_DDE_TERMINATE:
      OnTerminate(hwnd, client);
      return 0;
    case WM_DDE_REQUEST:
    case WM_DDE_ADVISE:
    case WM_DDE_UNADVISE:
    case WM_DDE_POKE:
      // All four carry the item atom in the high word; the client frees the rest.
      PostMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(0, HIWORD(lParam)));
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      for (HWND c : S().clients) PostMessage(c, WM_DDE_TERMINATE, hwnd, 0);
      S().clients.clear();
      S().manager.reset();
      if (S().window == hwnd) S().window = 0;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool ProgramManager::Start(int show) {
  if (FindWindow("progman", nullptr)) return true;
  Service& s = S();
  if (!s.registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ProgmanProc;
    wc.lpszClassName = "progman";
    if (!RegisterClass(&wc)) return false;
    s.registered = true;
  }
  DesktopMenu menu;
  DesktopMenu::ForUser(&menu);   // without a home every command is refused
  s.manager = std::make_unique<ProgramManager>(menu);
  // The service has no face: the window stays hidden (broadcasts and
  // FindWindow reach hidden windows), minimized when asked to start so.
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE) style |= WS_MINIMIZE;
  s.window = CreateWindow("progman", "Programm-Manager", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, 0, 0, 0, nullptr);
  if (!s.window) s.manager.reset();
  return s.window != 0;
}

}  // namespace rt
