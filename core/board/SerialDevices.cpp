/*
 * Lists serial devices by scanning a few directories for name prefixes. presentSerialDevices()
 * goes through its families in a fixed order, entriesOf() collects the usable names of each, and
 * numberedBefore() sorts them within the family. A directory that cannot be read adds nothing and
 * does not stop the others.
 */
#include "core/board/SerialDevices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace mirview {

namespace {

namespace fs = std::filesystem;

// Names of `dir` that start with `prefix` and name something present that is not a directory.
std::vector<std::string> entriesOf(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Kept apart from the loop's error, so one dangling link skips that entry instead of
        // ending the listing.
        std::error_code statError;
        const fs::file_status status = fs::status(it->path(), statError);  // follows a by-id link
        if (statError || !fs::exists(status) || fs::is_directory(status)) continue;
        names.push_back(name);
    }
    return names;
}

// Orders names by their text with each run of digits compared as a number.
bool numberedBefore(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (digitA && digitB) {
            std::size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            std::string numberA = a.substr(i, endA - i), numberB = b.substr(j, endB - j);
            // Leading zeros are dropped so that length can stand for magnitude. A run of zeros
            // only becomes empty, which sorts before any other number.
            numberA.erase(0, std::min(numberA.find_first_not_of('0'), numberA.size()));
            numberB.erase(0, std::min(numberB.find_first_not_of('0'), numberB.size()));
            // Without leading zeros the longer run is the larger number: for ttyS2 and ttyS10, "2"
            // is shorter than "10" and goes first. Nothing is converted, so long digit runs in
            // adapter names cannot overflow.
            if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
            if (numberA != numberB) return numberA < numberB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // The name that runs out first goes first. Two equal names give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<std::string> presentSerialDevices(const std::string& devRoot) {
    const fs::path root(devRoot);
    struct Family {
        fs::path dir;
        const char* prefix;
    };
    // The order here is the order of the result. The empty prefix accepts every name, and a device
    // found in two families is listed under both paths.
    const Family families[] = {
        {root / "serial" / "by-id", ""},
        {root, "ttyUSB"},
        {root, "ttyACM"},
        {root, "ttyS"},
    };
    std::vector<std::string> devices;
    for (const Family& family : families) {
        std::vector<std::string> names = entriesOf(family.dir, family.prefix);
        std::sort(names.begin(), names.end(), numberedBefore);
        for (const std::string& name : names) devices.push_back((family.dir / name).string());
    }
    return devices;
}

}  // namespace mirview
