#pragma once

namespace app {

class MainWindow;

// Start-up after the main window exists: make the program's folders, show
// the window maximised with its fade-in, take the port name from
// comm_config.dat (else COM2) and start the link on it. When the port
// cannot be opened the user is told why (another program has it, no
// permission, no such device) and the program runs on without it. Returns
// whether the port is open.
bool startUp(MainWindow& window, bool show = true);

}  // namespace app
