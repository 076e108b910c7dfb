#pragma once
// The serial devices present on this machine, to offer as the call's port: the stable names
// under serial/by-id first, then the USB adapters, the modems and the built-in ports.

#include <string>
#include <vector>

namespace mirview {

// Full paths under `devRoot` (normally "/dev"): every entry of serial/by-id, then ttyUSB*,
// ttyACM* and ttyS*, each family in the order of its numbers (ttyS2 before ttyS10). Only names
// that lead to something other than a directory are listed: a by-id link whose adapter was
// pulled out is left out. A missing or unreadable directory lists nothing.
std::vector<std::string> presentSerialDevices(const std::string& devRoot = "/dev");

}  // namespace mirview
