// DISKORAX, the audio-CD player.
#include "player/RunPlayer.h"
#include "runtime/console.h"
#include "runtime/windows.h"

// Answers a request for help from the usage text, or else hands the whole command line to the
// player, whose result becomes the exit status.
int main(int argc, char** argv) {
  const rt::ProgramUsage usage{"DISKORAX", "DISKORAX, the audio-CD player with a catalogue of your discs.", "[/r] [IMAGE | DEVICE]",
                               "  /r, /R          rebuilds the catalogue's index files, then starts as usual\n"
                               "  IMAGE, DEVICE   plays this disc image (a .cue sheet, say) or CD drive in this run,\n"
                               "                  in place of DISKORA_CDAUDIO; a file:// or cdda:// URI will do.\n"
                               "                  A player already running for the user is raised and takes it.\n"};
  // Stands before RunPlayer so that a help request ends with status 0 and no player is started.
  if (rt::AnswerHelpRequest(argc, argv, usage)) return 0;
  return diskorax::RunPlayer(argc, argv);
}
