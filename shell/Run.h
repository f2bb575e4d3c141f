#pragma once

// The program's only entry point: builds the fixed configuration, makes sure no other instance
// runs, installs the menu bar, opens the window with the interface and runs the event loop until the
// window closes. Returns the process's exit status.
int run();
