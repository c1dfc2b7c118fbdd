// The install dialog's side of the Program Manager conversation: the group
// "Diskora" with an item for the installed player and one that removes it.
//
// The service is started (minimized) when no window of the class "progman"
// exists. Servers answer the broadcast initiation while it runs; the first
// takes part, every later one is told to terminate at once. The commands go
// in one shared block; the setup then waits a bounded time for their
// acknowledgement, which frees the block and says whether the group was
// made, and ends the conversation. A service the setup started is closed
// again, after its acknowledgement or when none came.
#include <cstring>

#include "runtime/memory.h"
#include "runtime/shell.h"
#include "runtime/windows.h"
#include "setup/GroupCommands.h"
#include "setup/InstallDialog.h"

namespace setup {
namespace {

constexpr WORD kAckPositive = 0x8000;

}  // namespace

bool InstallDialog::CreateProgramGroup() {
  startedProgramManager = false;
  executeAnswered = executeAccepted = false;
  if (!FindWindow("progman", nullptr)) {
    startedProgramManager = true;
    WinExec("progman.exe", SW_SHOWMINIMIZED);
  }
  StartConversation();
  HWND server = serverWindow;
  bool sent = SendCommands(SetupCommandText(targetDirectory, launcherIcon));
  bool answered = sent && WaitForAnswer();
  EndConversation();
  // Without an answer the acknowledgement never closed it.
  if (!answered) CloseStartedProgramManager(server);
  return answered && executeAccepted;
}

void InstallDialog::StartConversation() {
  pendingDde = WM_DDE_INITIATE;
  ATOM service = GlobalAddAtom("PROGMAN");
  ATOM topic = GlobalAddAtom("PROGMAN");
  // Every window of the program answers (or not) before the broadcast
  // returns: the runtime delivers it in turn to each top-level window.
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, Handle(), MAKELPARAM(service, topic));
  GlobalDeleteAtom(service);
  GlobalDeleteAtom(topic);
  pendingDde = 0;
}

bool InstallDialog::SendGroupCommands(const std::string& item, const std::string& group) {
  return SendCommands(GroupCommandText(item, group));
}

bool InstallDialog::SendCommands(const std::string& text) {
  if (!serverWindow || pendingDde != 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
  if (!block) return false;
  char* p = static_cast<char*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (!PostMessage(serverWindow, WM_DDE_EXECUTE, Handle(), MAKELPARAM(0, block))) {
    GlobalFree(block);
    return false;
  }
  pendingDde = WM_DDE_EXECUTE;
  return true;
}

void InstallDialog::EndConversation() {
  HWND server = serverWindow;
  serverWindow = 0;
  if (server && IsWindow(server)) PostMessage(server, WM_DDE_TERMINATE, Handle(), 0);
}

bool InstallDialog::WaitForAnswer() {
  // The answer comes through the message loop; a timer bounds the wait.
  // Meanwhile the dialog takes no input: Cancel must not end the program in
  // the middle of its installation.
  BOOL wasDisabled = EnableWindow(Handle(), FALSE);
  SetTimer(Handle(), kAnswerTimer, kAnswerTimeout, nullptr);
  bool timedOut = false;
  MSG msg;
  while (pendingDde == WM_DDE_EXECUTE && serverWindow && !timedOut) {
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));   // for the program's own loop
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == Handle() && msg.wParam == kAnswerTimer) {
      timedOut = true;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  KillTimer(Handle(), kAnswerTimer);
  if (!wasDisabled) EnableWindow(Handle(), TRUE);
  if (pendingDde == WM_DDE_EXECUTE) {
    // The block is the server's now; it frees it if it ever answers.
    pendingDde = 0;
    return false;
  }
  return executeAnswered;
}

void InstallDialog::CloseStartedProgramManager(HWND server) {
  if (!startedProgramManager) return;
  HWND window = server && IsWindow(server) ? server : FindWindow("progman", nullptr);
  if (window) SendMessage(window, WM_CLOSE, 0, 0);
  startedProgramManager = false;
}

void InstallDialog::OnDdeAck(fw::Message& m) {
  HWND from = static_cast<HWND>(m.wParam);
  m.result = 0;
  if (pendingDde == WM_DDE_INITIATE) {
    if (!serverWindow) {
      serverWindow = from;
    } else if (from != serverWindow) {
      PostMessage(from, WM_DDE_TERMINATE, Handle(), 0);
    }
    GlobalDeleteAtom(LOWORD(m.lParam));
    GlobalDeleteAtom(HIWORD(m.lParam));
    return;
  }
  if (pendingDde == WM_DDE_EXECUTE && from == serverWindow) {
    GlobalFree(HIWORD(m.lParam));
    pendingDde = 0;
    executeAnswered = true;
    executeAccepted = (LOWORD(m.lParam) & kAckPositive) != 0;
    if (startedProgramManager) {
      SendMessage(from, WM_CLOSE, 0, 0);
      startedProgramManager = false;
    }
    SetFocus(Handle());
  }
}

void InstallDialog::OnDdeTerminate(fw::Message& m) {
  m.result = 0;
  if (serverWindow && static_cast<HWND>(m.wParam) == serverWindow) EndConversation();
}

}  // namespace setup
