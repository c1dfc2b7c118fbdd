// DISKORAX, the audio-CD player.
#include "player/RunPlayer.h"
#include "runtime/windows.h"

int main(int argc, char** argv) { return diskorax::RunPlayer(argc, argv); }
