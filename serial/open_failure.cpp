#include "serial/open_failure.h"

namespace serial {

std::string describeOpenFailure(OpenFailure failure, const std::string& name,
                                const std::string& path) {
    switch (failure) {
        case OpenFailure::None:
            return {};
        case OpenFailure::PermissionDenied:
            return "You are not allowed to use the communication port " + name + " (" + path +
                   ").\nAdd your user to the dialout group (sudo usermod -aG dialout $USER), "
                   "log out and back in, and try again.";
        case OpenFailure::NotFound:
            return "The communication port " + name + " (" + path +
                   ") does not exist.\nCheck that the cable or USB adapter is plugged in, or "
                   "choose another port.";
        case OpenFailure::NotASerialPort:
            return name + " (" + path + ") is not a serial port.\nChoose another port.";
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
