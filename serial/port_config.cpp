/*
 * Cuts a port name to kPortNameMax characters; shorter names are returned unchanged.
 */
#include "serial/port_config.h"

namespace serial {

std::string fitPortName(std::string name) {
    if (name.size() > kPortNameMax) {
        name.resize(kPortNameMax);
    }
    return name;
}

}  // namespace serial
