#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// The mode of every folder Flowdeck creates, parents included: the user's
// alone, whatever the umask.
inline constexpr mode_t kFolderMode = 0700;

// The folder the program keeps its files under, in place of the original
// platform's Program Files folder: $FLOWDECK_ROOT when set, else
// $XDG_DATA_HOME, else ~/.local/share. No trailing '/'.
std::string programFilesFolder();

// programFilesFolder() + "/NVLLiquidValve/": comm_config.dat, the log files
// and the ports/ folder of named port links. Ends with '/'.
std::string dataFolder();

// Where COMn names are linked to devices: dataFolder() + "ports/".
std::string portLinkFolder();

// The write journals of the valves, one file per serial number:
// dataFolder() + "journal". No trailing '/'.
std::string journalFolder();

// The settings each download saved from a valve before its first write:
// dataFolder() + "backups". No trailing '/'.
std::string backupsFolder();

// Where settings files are exported to and downloaded from by default:
// programFilesFolder() + "/NVL Programs/Liquid Flowdeck". No trailing '/'.
std::string settingsFilesFolder();

// The working copy of the settings block:
// programFilesFolder() + "/NVL Programs/NVL Liquid Flowdeck/CalibData.dat".
std::string settingsWorkingCopyPath();

// Creates the data folder and the working copy's folder (with parents).
// Returns false when either could not be made; an existing folder is fine.
bool createProgramFolders();

// mkdir -p, each missing level made with kFolderMode; true when the folder
// exists afterwards. Existing folders keep their modes.
bool makeFolders(const std::string& path);

}  // namespace platform
