#pragma once
// Byte-exact text files: every file the program keeps is Shift-JIS text with CR LF line ends.
// Text stays bytes here; nothing is decoded.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mirview {

using Bytes = std::string;
using Lines = std::vector<Bytes>;

// A file that could not be read, written, created or deleted. what() names the file.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& path, const std::string& action);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line; a last line without
// a line end is a line; a line end at the very end adds no empty line.
Lines splitLines(const Bytes& text);

// Every line followed by CR LF, the last one included.
Bytes joinLinesCrLf(const Lines& lines);

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<Bytes> readFileBytes(const std::string& path);

// readFileBytes then splitLines; throws FileError when the file cannot be opened.
Lines readLinesOrThrow(const std::string& path);

// Replaces the file atomically: writes a temporary sibling, flushes it, renames it over the old
// one. A symbolic link is followed: the file it points to is replaced, in its own directory, and
// the link stays a link. A new file gets the permissions the umask leaves; a replaced file keeps
// its own. A file the user may not write is refused, as a write error. A failure leaves the old
// content whole and throws FileError naming the file.
void writeFileAtomic(const std::string& path, const Bytes& content);
void writeLinesAtomic(const std::string& path, const Lines& lines);

// Appends at the end, creating the file when missing (with the permissions the umask leaves). A
// failed append cuts the file back to its size before it, so no half of `content` stays at its
// end. A file the user may not write is refused. Throws FileError naming the file.
void appendToFile(const std::string& path, const Bytes& content);

// Whether `name` is one of the temporary siblings writeFileAtomic writes: "." + the file's name
// + ".mirview-" + six ASCII letters or digits. Only a killed program leaves one behind.
bool isTemporaryFileName(const std::string& name);

// How old a temporary sibling must be before it counts as left behind: no write takes as long.
inline constexpr long kStaleTemporaryFileSeconds = 60L * 60L;

// Deletes in `dir` (empty: the current directory) the temporary siblings that are regular files
// of the user's, last changed more than `ageSeconds` ago; everything else stays. The number
// deleted; a directory that cannot be read gives 0.
int removeStaleTemporaryFiles(const std::string& dir, long ageSeconds = kStaleTemporaryFileSeconds);

// The path of an existing file whose name matches the last component of `path` without regard
// to case, in the directory `path` names; `path` itself when none matches. Exact spelling wins.
std::string resolveNoCase(const std::string& path);

// Whether a file of that name exists, letter case ignored.
bool existsNoCase(const std::string& path);

// Deletes the file found by resolveNoCase; false when there was none or it could not be deleted.
bool removeNoCase(const std::string& path);

}  // namespace mirview
