#pragma once
// The serial port on Linux: a terminal device in raw mode through termios, held for this
// program alone (flock and TIOCEXCL), read and written without blocking so that every wait
// can watch the stop signal too.

#include <memory>
#include <string>

#include "core/board/SerialLine.h"

namespace mirview {

// Opens `device` read-write as a raw 8N1 line, keeping its speed and flow control. Nothing when
// it is no terminal, cannot be opened, or another program holds it.
std::unique_ptr<SerialPort> openTermiosPort(const std::string& device);

}  // namespace mirview
