// diskora-catalogue: the player's catalogue from the command line, without
// windows or a display. The folder comes before the command:
//
//   diskora-catalogue [--catalogue DIR] COMMAND [ARGS]
//
// Without --catalogue the folder is the one the player beside this program
// keeps its catalogue in. The player keeps it beside its program file: in the
// build's folder, in the folder the setup installed it to, and, for a
// system-wide installation whose files are read-only, in the per-user folder
// the player is run from, "DISKORAX" in the runtime's home (where the setup
// proposes to install, too). So: the program's own folder when a catalogue
// lies there, else that per-user folder when one lies there, else the own
// folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/tool/Commands.h"
#include "runtime/filename.h"
#include "runtime/shell.h"
#include "tables/DbFile.h"

namespace diskorax::tool {

namespace {

constexpr const char* kProgramUsage =
    "usage: diskora-catalogue [--catalogue DIR] COMMAND [ARGS]\n"
    "\n"
    "The catalogue of the Diskora player: CD_MAIN.DBF and CD_TITLE.DBF in DIR. By\n"
    "default the catalogue of the player beside this program: in this program's folder,\n"
    "or, when there is none, in the player's folder of your own (DISKORAX in\n"
    "~/.local/share/diskora-runtime) when there is one there.\n"
    "\n"
    "Commands (each with --help):\n"
    "  list [--sort number|title|performer] [--tracks]   the discs\n"
    "  search TEXT                     discs and tracks whose title or performer holds TEXT\n"
    "  export --format csv|json [--output FILE]          every field, in UTF-8\n"
    "  import-cddb [--replace] FILE... discs from local CDDB (xmcd) files\n"
    "  discid IMAGE|DEVICE             the ids of a disc image or of the disc in a drive\n"
    "  check [--repair]                the checks the player runs at start; --repair mends\n"
    "\n"
    "Exit status: 0 done, 1 refused (the reason on standard error), 2 wrong usage.\n";

std::string OwnFolder() {
  char path[PATH_MAX + 1] = {};
  ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return "./";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.find_last_of('/') + 1);
}

bool HoldsCatalogue(const std::string& dir) { return FileExists(dir + "CD_MAIN.DBF") == 0; }

std::string DefaultFolder() {
  const std::string own = OwnFolder();
  if (HoldsCatalogue(own)) return own;
  char home[1024] = {};
  UINT n = GetWindowsDirectory(home, sizeof home);
  if (n > 0 && n < sizeof home) {
    const std::string user = rt::DiskName(home) + "/DISKORAX/";
    if (HoldsCatalogue(user)) return user;
  }
  return own;
}

}  // namespace

int Main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  Context c;
  size_t i = 0;
  if (i < args.size() && (args[i] == "--catalogue" || args[i].rfind("--catalogue=", 0) == 0)) {
    if (args[i] == "--catalogue") {
      if (i + 1 >= args.size()) return Usage(kProgramUsage, "--catalogue needs a folder");
      c.dir = args[i + 1];
      i += 2;
    } else {
      c.dir = args[i].substr(12);
      ++i;
    }
    if (c.dir.empty()) return Usage(kProgramUsage, "--catalogue needs a folder");
    if (c.dir.back() != '/') c.dir += '/';
  } else {
    c.dir = DefaultFolder();
  }
  if (i >= args.size()) return Usage(kProgramUsage, "no command given");
  const std::string command = args[i];
  Args rest(args.begin() + static_cast<long>(i) + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") return Usage(kProgramUsage);
  if (command == "list") return List(c, rest);
  if (command == "search") return Search(c, rest);
  if (command == "export") return Export(c, rest);
  if (command == "import-cddb") return ImportCddb(c, rest);
  if (command == "discid") return DiscIdOf(c, rest);
  if (command == "check") return Check(c, rest);
  return Usage(kProgramUsage, "unknown command \"" + command + "\"");
}

}  // namespace diskorax::tool

int main(int argc, char** argv) {
  int status = diskorax::tool::Main(argc, argv);
  // Output that could not be written (a full disk, a closed pipe) is a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (status == diskorax::tool::kDone) status = diskorax::tool::Refuse("cannot write the output");
  }
  return status;
}
