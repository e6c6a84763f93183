/*
 * Turns an OpenFailure, with the port's name and path, into a message for the user. Both are
 * escaped before they go into the text.
 */
#include "serial/open_failure.h"

#include "platform/display_text.h"

namespace serial {

std::string describeOpenFailure(OpenFailure failure, const std::string& rawName,
                                const std::string& rawPath) {
    // Names come from files and the user: a damaged one shows escaped.
    const std::string name = platform::escapeForDisplay(rawName);
    const std::string path = platform::escapeForDisplay(rawPath);
    // An empty name takes precedence over every failure except None. The user is told to choose a
    // port rather than shown an empty name and path.
    if (rawName.empty() && failure != OpenFailure::None) {
        return "No communication port is chosen.\nChoose one in Setup > Comm Port.";
    }
    switch (failure) {
        case OpenFailure::None:
            return {};
        // Each specific case shows the escaped name with its path in brackets, then the step to
        // take.
        case OpenFailure::PermissionDenied:
            return "You are not allowed to use the communication port " + name + " (" + path +
                   ").\nAdd your user to the dialout group (sudo usermod -aG dialout $USER), "
                   "log out and back in, and try again.";
        case OpenFailure::NotFound:
            return "The communication port " + name + " (" + path +
                   ") does not exist.\nCheck that the cable or USB adapter is plugged in, or "
                   "choose another port.";
        case OpenFailure::NotASerialPort:
            return name + " (" + path +
                   ") is not a serial device.\nChoose the port the controller is connected to.";
        case OpenFailure::UsersTerminal:
            return name + " (" + path +
                   ") is the terminal this program runs in, not a serial line to a "
                   "controller.\nChoose the port the controller is connected to.";
        // AlreadyOpen, InUse, ConfigureFailed and Other all fall through to the message below
        // about another program holding the port.
        case OpenFailure::AlreadyOpen:
        case OpenFailure::InUse:
        case OpenFailure::ConfigureFailed:
        case OpenFailure::Other:
            break;
    }
    return "Another program is using the selected communication port.\nFree the port and try "
           "again.";
}

}  // namespace serial
