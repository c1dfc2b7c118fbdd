// Opens the "cdaudio" device on the drive or image named on the command line
// (shareable with a second argument "shareable") and prints the result of the
// open: another process for the tests of exclusive use.
#include <cstdio>
#include <cstring>

#include "runtime/mmsystem.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  open.lpstrElementName = argv[1];
  DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT;
  if (argc > 2 && std::strcmp(argv[2], "shareable") == 0) flags |= MCI_OPEN_SHAREABLE;
  MCIERROR error = mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
  std::printf("%u\n", static_cast<unsigned>(error));
  if (error == 0) mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
  return 0;
}
