// The program entry, in its order: the control library, the help file, the
// shared pens and brush, the units' own start, the track keys' class, the
// caption's button size, the 3D look, the application, and the exit step that
// gives back what the start took.
#include "player/RunPlayer.h"

#include <cstdlib>
#include <memory>

#include "player/CommandLine.h"
#include "player/MprisService.h"
#include "player/PlayerWindow.h"
#include "player/SessionBus.h"

#include "controls/CDButton.h"
#include "player/PlayerApp.h"
#include "player/PlayerModule.h"
#include "player/controls/CaptionFrame.h"
#include "player/controls/PanelPens.h"
#include "player/controls/ShowHelpBalloon.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

std::string HelpFilePath() {
  std::string path = rt::ProgramPath();
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".HLP";
}

// Runs last, whatever way the program ends after the library was loaded.
class ExitStep {
 public:
  ~ExitStep() {
    PlayerModule& module = Module();
    if (module.controlLibrary >= 32) FreeLibrary(module.controlLibrary);
    module.controlLibrary = 0;
    PanelPens::Delete();
  }
};

}  // namespace

int RunPlayer(int argc, char** argv) {
  HINSTANCE instance = rt::InitProgram(argc, argv);

  // A disc image or drive on the command line is this run's drive.
  CommandLine commandLine = ReadCommandLine(argc, argv);
  if (!commandLine.drive.empty()) setenv("DISKORA_CDAUDIO", commandLine.drive.c_str(), 1);
  // One player per user on the desktop: started again, the new start raises
  // the running one, hands it its disc image and ends. Without a session bus
  // the player runs as ever.
  SessionBus bus;
  if (bus.Connect() == SessionBus::Start::kTaken && bus.HandOver(commandLine.drive)) return 0;

  HINSTANCE library = LoadLibrary("KORACTLS.DLL");
  if (library < 32) {
    MessageBox(0, "Die Datei KORACTLS.DLL wurde nicht gefunden, Programm wird beendet.", "Dateiladefehler",
               MB_ICONHAND);
    return 0;
  }
  PlayerModule& module = Module();
  module.controlLibrary = library;
  module.helpFile = HelpFilePath();
  PanelPens::Create();
  ExitStep exitStep;

  // The table engine reserves its sort buffer as it starts; the controls
  // measure the screen font for their help balloons.
  MeasureBalloonLineHeight();
  controls::RegisterCDButton(instance);
  CaptionFrame::NoteCaptionButtonSize();
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);

  {
    PlayerApp app("Diskora", instance, SW_SHOWNORMAL);
    std::unique_ptr<MprisService> mpris;
    if (bus.Bus() && bus.Owned())
      app.onMainWindow = [&](PlayerWindow& w) {
        mpris = std::make_unique<MprisService>(bus, w);
        MprisService* service = mpris.get();
        bus.Serve(w.Handle(), [service] { service->TellChanges(); }, 250);
      };
    app.Run();
    mpris.reset();
  }

  Ctl3dUnregister(instance);
  return 0;
}

}  // namespace diskorax
