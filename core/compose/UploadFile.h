#pragma once
// The upload file and the work file. Every composing command turns what the user wrote into
// board write blocks and puts them in front of the upload file, which the next call sends.
// The editor-based commands pass the text through the work file.

#include <cstddef>
#include <optional>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

inline constexpr const char* kWorkFileName = "tmp.$$$";
// Spelling used when the upload file is created; an existing file of any letter case is used.
inline constexpr const char* kUploadFileName = "UpFile.TXT";

// The work directory setting (ending with "/") followed by "tmp.$$$"; an existing file of that
// name in any letter case is the one used.
std::string workFilePath(const Bytes& tmpDir);

// The upload directory setting (ending with "/", empty for the current directory) followed by
// "UpFile.TXT"; an existing file of that name in any letter case is the one used.
std::string uploadFileIn(const Bytes& upDir);

// [Dir] UpFile of the settings file (empty by default, which means the current directory)
// followed by "UpFile.TXT"; an existing file of that name in any letter case is the one used.
std::string uploadFilePath(const std::string& settingsPath);

// Puts `lines` (whole write blocks) in front of the upload file named by the settings file: the
// new lines first, then every line the file held. The file is replaced atomically, so a failed
// write leaves the old content whole. Throws FileError naming the path.
void prependToUploadFile(const std::string& settingsPath, const Lines& lines);

// The same on a given upload file.
void prependLinesToFile(const std::string& path, const Lines& lines);

// One write block of a reply or room message: "W " + target, title, body, signature, ".".
Lines buildCommandBlock(const Bytes& target, const Bytes& title, const Lines& body, const Bytes& sign);

// The number (from 1) of the first line of `text` that is "." alone, or nothing. The board ends
// the text at such a line and takes every line after it as commands. It compares the whole
// line, so ". " or ".." is ordinary text and does not count.
std::optional<std::size_t> firstEndMarkLine(const Lines& text);

// One mail block per recipient, in order: "W " + callsign, title, an empty line, the text, an
// empty line, signature, ".".
Lines buildMailBlocks(const Lines& recipients, const Bytes& title, const Lines& text, const Bytes& sign);

}  // namespace mirview
