// InstallDialog: the setup's main window, the modeless dialog DLG_INSTALL.
// It takes the target directory, and on OK installs the player there (see
// Install in InstallDialog.cpp), then asks Program Manager for the group
// (see InstallDialogDde.cpp).
//
// Program Manager conversation, as the fields go:
//
//   state       serverWindow  pendingDde        left by
//   idle        0             0                 StartConversation
//   initiating  0, then the   WM_DDE_INITIATE   the end of the broadcast
//               first server
//   connected   server        0                 SendGroupCommands
//   executing   server        WM_DDE_EXECUTE    its acknowledgement, or the
//                                               end of the wait for it
//   done        0             0                 EndConversation
//
// Unlike a conversation left to run on its own, the setup waits a bounded
// time for the acknowledgement of its commands before it ends the
// conversation, so that it can tell the user when no group was made and can
// close a Program Manager it started itself in any case.
#pragma once

#include <string>

#include "framework/Button.h"
#include "framework/Dialog.h"
#include "framework/Edit.h"

namespace setup {

class InstallDialog : public fw::Dialog {
 public:
  static constexpr int kDirectoryEntry = 101;
  static constexpr int kGroupCheckBox = 102;
  static constexpr int kBanner = 1970;
  // The longest target directory the setup takes, in characters; longer
  // ones are refused, never cut.
  static constexpr size_t kMaxTarget = 200;
  // How long the setup waits for Program Manager's acknowledgement.
  static constexpr UINT kAnswerTimeout = 5000;
  static constexpr UINT kAnswerTimer = 1;

  InstallDialog();
  void SetupWindow() override;
  void Ok(fw::Message& m) override;

  // The installation of Ok; false when it stopped before the end (the dialog
  // stays open then).
  bool Install();

  // The Program Manager group; false when none could be made.
  bool CreateProgramGroup();
  void StartConversation();
  bool SendGroupCommands(const std::string& item, const std::string& group);
  bool SendCommands(const std::string& text);
  void EndConversation();

  HWND serverWindow = 0;
  bool startedProgramManager = false;
  UINT pendingDde = 0;
  // The setup program's own directory as the file system names it (it may
  // have a name the code page cannot write); empty when it cannot be found.
  std::string sourceDirectory;
  std::string targetDirectory;   // as typed, without trailing slashes
  std::string launcherIcon;      // the installed theme icon the launchers show
  fw::Edit* directoryEntry;
  fw::CheckBox* groupCheckBox;

  // The acknowledgement of the commands: whether one came, and its word.
  bool executeAnswered = false;
  bool executeAccepted = false;

 private:
  void OnDdeAck(fw::Message& m);
  void OnDdeTerminate(fw::Message& m);
  bool WaitForAnswer();
  void CloseStartedProgramManager(HWND server);
  bool installing_ = false;

  FW_MESSAGE_MAP()
};

}  // namespace setup
