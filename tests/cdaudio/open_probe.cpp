// Opens the "cdaudio" device on the drive or image named on the command line
// and prints the result of the open: another process for the tests of
// exclusive use. Further arguments: "shareable" opens it shareable; "crash"
// dies by SIGKILL right after a successful open, holding the drive, as a
// crashed player would.
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "runtime/mmsystem.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  bool shareable = false, crash = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "shareable") == 0) shareable = true;
    if (std::strcmp(argv[i], "crash") == 0) crash = true;
  }
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  open.lpstrElementName = argv[1];
  DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT;
  if (shareable) flags |= MCI_OPEN_SHAREABLE;
  MCIERROR error = mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
  std::printf("%u\n", static_cast<unsigned>(error));
  std::fflush(stdout);
  if (error == 0 && crash) raise(SIGKILL);
  if (error == 0) mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
  return 0;
}
