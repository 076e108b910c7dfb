#pragma once
// The settings file: an INI text file read and written the way the profile functions of the
// platform the program came from do it. Nothing is cached: every call opens the file.
// Section and key names match with ASCII letters folded outside double-byte characters; a
// section present twice is read and written only where it first stands; a UTF-8 byte-order
// mark at the start is passed over and kept.

#include <string>

#include "core/text/TextFile.h"

namespace mirview {

class ProfileFile {
public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The stored text without one pair of matching quotes (double or single) around it, cut to
    // 1023 bytes, or `fallback` when the file, section or key is missing.
    Bytes readString(const Bytes& section, const Bytes& key, const Bytes& fallback) const;
    // The stored text read by the integer rule, or `fallback`.
    int readInteger(const Bytes& section, const Bytes& key, int fallback) const;
    // The integer rule with `fallback` as 0 or 1; true when non-zero.
    bool readBool(const Bytes& section, const Bytes& key, bool fallback) const;

    // Sets the key, creating the file, the section or the key as needed; every other line stays
    // as it was. Throws FileError naming the file when it cannot be written.
    void writeString(const Bytes& section, const Bytes& key, const Bytes& value) const;
    void writeInteger(const Bytes& section, const Bytes& key, int value) const;
    void writeBool(const Bytes& section, const Bytes& key, bool value) const;

private:
    std::string path_;
};

// The integer rule on one stored value: "0x"/"0X" before more text becomes "$"; then optional
// blanks and either "$" with hex digits or an optional sign with decimal digits, to the end.
// Anything else, or a number beyond 32 bits, gives `fallback`.
int parseProfileInteger(const Bytes& value, int fallback);

}  // namespace mirview
