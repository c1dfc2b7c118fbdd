// RunPlayer: the player program from its start to its end, as main runs it.
#pragma once

namespace diskorax {

// Answers the program's exit code.
int RunPlayer(int argc, char** argv);

}  // namespace diskorax
