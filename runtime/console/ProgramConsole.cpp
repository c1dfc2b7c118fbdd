// --help for every program of the runtime: the program's usage, then the
// runtime's own settings, which are the same for every program.
#include <cstring>

#include "runtime/console.h"

namespace rt {
namespace {

// The whole argument must match, so "--helpful" does not count; a null argument is no request.
bool AsksHelp(const char* a) {
  return a && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 || std::strcmp(a, "-?") == 0 ||
               std::strcmp(a, "/?") == 0);
}

}  // namespace

// Writes to the caller's stream and leaves flushing to the caller.
void PrintRuntimeSettings(std::FILE* out) {
  std::fputs(
      "Environment of the runtime:\n"
      "  DISKORA_BACKEND=sdl|headless  the display: sdl shows real windows (the default when\n"
      "                                DISPLAY or WAYLAND_DISPLAY is set), headless draws them\n"
      "                                in memory only\n"
      "  DISKORA_SCREENSHOT_DIR=DIR    writes every shown top-level window to DIR as PNG\n"
      "  DISKORA_SCREEN=WxH            the size of the headless screen (default 1024x768)\n"
      "  DISKORA_CDAUDIO=DEVICE|IMAGE  the drive or disc image the \"cdaudio\" device opens: a\n"
      "                                device path, a .cue image, or sim: for a simulated drive;\n"
      "                                otherwise [cdaudio] drive= in SYSTEM.INI of the runtime's\n"
      "                                home decides, and the system's CD drive is the default\n"
      "  DISKORA_AUDIO=null            plays silently\n"
      "  DISKORA_SCALE=N               shows every window N times its size (HiDPI, N = 1 to 8);\n"
      "                                otherwise GDK_SCALE, or Xft.dpi / 96 from 192 dpi up\n"
      "  XDG_DATA_HOME                 the runtime's home is $XDG_DATA_HOME/diskora-runtime\n"
      "                                (default ~/.local/share/diskora-runtime)\n"
      "  SDL_VIDEODRIVER=x11           under Wayland, runs through XWayland\n",
      out);
}

// When it returns false nothing has been printed and the program can go on; true means the full
// help is out.
bool AnswerHelpRequest(int argc, char** argv, const ProgramUsage& usage) {
  bool asked = false;
  // Starts after the program's name and looks at every position until the first match, so "-h"
  // behind a file name still asks for help. A null argv ends the loop at once.
  for (int i = 1; i < argc && argv && !asked; ++i) asked = AsksHelp(argv[i]);
  if (!asked) return false;
  std::FILE* out = stdout;
  if (usage.summary && *usage.summary) std::fprintf(out, "%s\n\n", usage.summary);
  // A missing name or synopsis becomes an empty string, since a null pointer must not reach %s.
  std::fprintf(out, "Usage: %s %s\n", usage.name ? usage.name : "", usage.synopsis ? usage.synopsis : "");
  // No newline is added after the arguments: their text has to end its own last line, or the
  // --help line would run on from it.
  if (usage.arguments && *usage.arguments) std::fprintf(out, "\n%s", usage.arguments);
  std::fputs("  --help, -h      shows this text and ends\n\n", out);
  PrintRuntimeSettings(out);
  std::fflush(out);
  return true;
}

}  // namespace rt
