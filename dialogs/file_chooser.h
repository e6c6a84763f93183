#pragma once

#include <functional>
#include <string>

class QWidget;

namespace dialogs {

// File dialogs as the program shows them. Every file is picked through
// chooseFile(), so tests can answer in place of a person.
enum class FileChoice { Open, Save };

struct FileRequest {
    QWidget* owner = nullptr;
    FileChoice choice = FileChoice::Open;
    std::string title;
    std::string folder;  // where the dialog starts
    std::string filter;  // "Data Files (*.dat);;All Files (*.*)"
};

// The settings files' dialogs: their title and filter.
inline constexpr const char* kSettingsFileTitle = "Select Data File";
inline constexpr const char* kSettingsFileFilter = "Data Files (*.dat);;All Files (*.*)";

// The path chosen; empty when the dialog was cancelled. The save dialog does
// not ask about overwriting: the caller completes the name first and asks
// then.
using FileChooserHandler = std::function<std::string(const FileRequest&)>;
std::string chooseFile(const FileRequest& request);

// Replaces how files are chosen; an empty handler restores the real
// dialogs. Returns the handler that was installed before.
FileChooserHandler setFileChooserHandler(FileChooserHandler handler);

}  // namespace dialogs
