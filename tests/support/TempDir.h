#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it, and
// what a file holds, for comparing it byte for byte.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/text/TextFile.h"

namespace mirview::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirview-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        path_ += "/";
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending with "/".
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The bytes of the file at `path`, or "<missing>" when there is none.
inline Bytes fileBytes(const std::string& path) { return readFileBytes(path).value_or("<missing>"); }

}  // namespace mirview::test
