// A fixture with the install dialog up, a temporary distribution as its
// source, and a temporary target folder.
#pragma once

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "SetupTestSupport.h"
#include "framework/Application.h"
#include "runtime/module.h"
#include "setup/InstallDialog.h"

namespace setup_test {

class SetupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSetupProgram();
    rt::testing::Reset();
    app = std::make_unique<fw::Application>("INSTALL", rt::ProgramInstance(), SW_SHOWNORMAL);
    dialog = new setup::InstallDialog();
    ASSERT_TRUE(dialog->Create());
    ShowWindow(dialog->Handle(), SW_SHOWNORMAL);
    rt::testing::PumpUntilIdle();
    originals = MakeDistribution(source.path());
    dialog->sourceDirectory = source.path();
    char system[1024];
    GetSystemDirectory(system, sizeof system);
    systemLibrary = std::string(system) + "/ctl3dv2.dll";
    unlink(systemLibrary.c_str());
    Meter::Clear();
  }
  void TearDown() override {
    Meter::OnStep() = nullptr;
    if (IsWindow(dialog->Handle())) DestroyWindow(dialog->Handle());
    delete dialog;
    rt::testing::PumpUntilIdle();
    app.reset();
  }

  // Types nothing: puts `target` into the entry, sets the check box, presses
  // OK the way the dialog's OK does, and answers the dialogs that come up.
  bool Install(const std::string& target, std::vector<Answer> answers = {}, bool group = false) {
    SetWindowText(dialog->directoryEntry->Handle(), target.c_str());
    dialog->groupCheckBox->SetCheck(group ? 1 : 0);
    script = std::make_unique<DialogScript>(std::move(answers));
    bool done = dialog->Install();
    rt::testing::PumpUntilIdle();
    shown = script->shown;
    kinds = script->Kinds();
    script.reset();
    return done;
  }

  // Every installed file holds exactly what was packed.
  void ExpectInstalled(const std::string& dir) {
    for (const auto& [name, bytes] : originals) {
      SCOPED_TRACE(name);
      std::string path = name == "ctl3dv2.dll" ? systemLibrary : dir + "/" + name;
      EXPECT_TRUE(ReadFile(path) == bytes) << path;
    }
  }

  TempDir source, target;
  std::map<std::string, std::string> originals;
  std::string systemLibrary;
  std::unique_ptr<fw::Application> app;
  setup::InstallDialog* dialog = nullptr;
  std::unique_ptr<DialogScript> script;
  std::vector<Shown> shown;
  std::vector<std::string> kinds;
};

}  // namespace setup_test
