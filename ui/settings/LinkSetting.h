#pragma once
// The two values of the Link setting, as the settings dialog and the setup wizard show and
// write them. Any value but "agw" (in any ASCII case) is the serial TNC, the readers' default.

#include "core/text/TextFile.h"

namespace mirview {

inline constexpr const char* kSerialLink = "serial";
inline constexpr const char* kAgwLink = "agw";

inline bool isAgwLink(const Bytes& link) {
    if (link.size() != 3) return false;
    for (std::size_t i = 0; i < link.size(); ++i) {
        if ((link[i] | 0x20) != kAgwLink[i]) return false;
    }
    return true;
}

inline Bytes linkSetting(bool agw) { return agw ? kAgwLink : kSerialLink; }

}  // namespace mirview
