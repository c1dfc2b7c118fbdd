// install, the setup program of Diskora.
#include "setup/SetupApp.h"

int main(int argc, char** argv) { return setup::RunSetup(argc, argv); }
