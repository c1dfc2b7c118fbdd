// DISKORAX, the audio-CD player.
#include "player/RunPlayer.h"
#include "runtime/console.h"
#include "runtime/windows.h"

int main(int argc, char** argv) {
  const rt::ProgramUsage usage{"DISKORAX", "DISKORAX, the audio-CD player with a catalogue of your discs.", "[/r]",
                               "  /r, /R          rebuilds the catalogue's index files, then starts as usual\n"};
  // A help request ends the program here with exit code 0, before RunPlayer is entered, so no
  // index rebuild or player start happens.
  if (rt::AnswerHelpRequest(argc, argv, usage)) return 0;
  return diskorax::RunPlayer(argc, argv);
}
