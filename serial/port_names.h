#pragma once

#include <string>
#include <string_view>

namespace serial {

// The device a port name stands for:
// - "COMn" (n from 1): the link named COMn in `linkFolder` when it exists
//   (the simulator and the user make such links), else /dev/ttyS<n-1>;
// - a name that begins with "/": that device path as it is;
// - any other name: looked up under /dev/ ("ttyUSB0" -> /dev/ttyUSB0).
std::string resolvePortPath(std::string_view name, const std::string& linkFolder);

}  // namespace serial
