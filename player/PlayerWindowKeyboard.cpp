// PlayerWindow: the keyboard. The panel's keys pass their keys on to the
// main window, so the table below works whichever key has the focus; every
// key then goes on to the default handling.
//
// A key presses its button as a click would (focus, drawn pressed, the
// action, drawn released), also when the button is disabled, so Esc, Space
// and P work in the small layout. Two digits typed in normal play choose a
// track; Up and Down hold Forward and Rewind for as long as they are down.
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "runtime/windows.h"

namespace diskorax {

void PlayerWindow::PressKey(PlayerButton* key) {
  if (!key || !key->Handle()) return;
  HWND self = Handle();
  HWND button = key->Handle();
  SetFocus(button);
  key->SetPressed(true);
  SendMessage(self, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(button)), MAKELPARAM(button, BN_CLICKED));
  // The action may have changed the panel (database mode, closing).
  if (IsWindow(button)) key->SetPressed(false);
}

void PlayerWindow::TypeDigit(int digit) {
  PlayerModule& module = Module();
  if (panelMode == kDatabasePanel || playMode != kNormalPlay) {
    ShowError();
    return;
  }
  if (!module.digitPending) {
    module.digitPending = 1;
    module.digitValue = static_cast<WORD>(digit * 10);
    DrawEntryIndicator(true);
    return;
  }
  module.digitPending = 0;
  DrawEntryIndicator(false);
  int track = module.digitValue + digit;
  // Every number the disc does not have is refused alike (0, 26 and up).
  if (track < 1 || track > 99) ShowError();
  else SendMessage(Handle(), WM_COMMAND, static_cast<WPARAM>(220 + track), 0);
}

void PlayerWindow::OnKeyDown(fw::Message& m) {
  HWND self = Handle();
  UINT key = static_cast<UINT>(m.wParam);
  bool player = panelMode != kDatabasePanel;
  PlayerModule& module = Module();
  if (key >= '0' && key <= '9') {
    TypeDigit(static_cast<int>(key - '0'));
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
    TypeDigit(static_cast<int>(key - VK_NUMPAD0));
  } else {
    switch (key) {
      case VK_ESCAPE:
        if (!player) break;
        if (module.digitPending) {
          module.digitPending = 0;
          DrawEntryIndicator(false);
        } else {
          PressKey(stopButton);
        }
        break;
      case VK_SPACE:
        if (player) PressKey(playButton);
        break;
      // The media keys, as the desktop's media-player interface has them:
      // play/pause is the Pause key while a disc plays or rests, else Play.
      case VK_MEDIA_PLAY_PAUSE:
        if (player)
          PressKey(deviceMode == MCI_MODE_PLAY || deviceMode == MCI_MODE_PAUSE ? pauseButton : playButton);
        break;
      case VK_MEDIA_STOP:
        if (player) PressKey(stopButton);
        break;
      case VK_MEDIA_NEXT_TRACK:
        if (player) PressKey(nextButton);
        break;
      case VK_MEDIA_PREV_TRACK:
        if (player) PressKey(previousButton);
        break;
      case 'P':
        if (player) PressKey(pauseButton);
        break;
      case VK_LEFT:
        PressKey(previousButton);
        break;
      case VK_RIGHT:
        PressKey(nextButton);
        break;
      case VK_UP:
      case VK_DOWN: {
        PlayerButton* held = key == VK_UP ? forwardButton : rewindButton;
        if (!held->Handle()) break;
        SetFocus(held->Handle());
        held->SetPressed(true);
        SendMessage(self, kRepeatStep, static_cast<WPARAM>(key == VK_UP ? kForward : kRewind),
                    static_cast<LPARAM>(held->Handle()));
        if (module.seeking) module.seekKey = key;
        break;
      }
      case 'D':
        if (panelMode == kSmallPanel) ToggleSmallLayout();
        PressKey(databaseButton);
        break;
      case 'E':
        PressKey(optionsButton);
        break;
      case 'G':
        ToggleSmallLayout();
        break;
      case 'I':
        PressKey(infoButton);
        break;
      case 'M':
        PressKey(mixerButton);
        break;
      case 'N':
        if (modeSwitch->Position() != 1) modeSwitch->SetPosition(1);
        break;
      case 'S':
        if (modeSwitch->Position() != 2) modeSwitch->SetPosition(2);
        break;
      default:
        break;
    }
  }
  if (IsWindow(self)) StandardHandling(m);
}

void PlayerWindow::OnKeyUp(fw::Message& m) {
  HWND self = Handle();
  UINT key = static_cast<UINT>(m.wParam);
  if (key == VK_UP || key == VK_DOWN) {
    PlayerButton* held = key == VK_UP ? forwardButton : rewindButton;
    if (held->Handle()) {
      held->SetPressed(false);
      // The release is the button's own notice, so database mode's actions
      // for these keys see it too.
      SendMessage(self, WM_COMMAND, static_cast<WPARAM>(key == VK_UP ? kForward : kRewind),
                  MAKELPARAM(held->Handle(), BN_CLICKED));
    }
    // A search the notice did not end (the panel went to database mode
    // while the key was down) ends with its key all the same.
    if (IsWindow(self) && Module().seeking && Module().seekKey == key) EndSearch();
  }
  if (IsWindow(self)) StandardHandling(m);
}

// The key-up of a held Up or Down goes to the window that has the focus
// then: a search held by a key ends when the player loses it.
void PlayerWindow::EndKeySearch() {
  PlayerModule& module = Module();
  if (!module.seeking || module.seekKey == 0) return;
  PlayerButton* held = module.seekKey == VK_UP ? forwardButton : rewindButton;
  if (held && held->Handle()) held->SetPressed(false);
  EndSearch();
}

}  // namespace diskorax
