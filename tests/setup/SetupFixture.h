// A fixture with the install dialog up, a temporary distribution as its
// source, and a temporary target folder.
#pragma once

#include <filesystem>
#include <cstdlib>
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
      std::string path = name == "ctl3dv2.dll"           ? systemLibrary
                         : name.compare(0, 6, "icons/") == 0 ? DataHome() + "/" + name
                                                             : dir + "/" + name;
      EXPECT_TRUE(ReadFile(path) == bytes) << path;
    }
  }

  static std::string DataHome() { return std::getenv("XDG_DATA_HOME"); }
  // What a folder holds, every file with its bytes, for "as it was" checks.
  static std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      files[it->path().string().substr(dir.size())] = it->is_directory() ? std::string("<dir>") : ReadFile(it->path());
    return files;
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
