#pragma once
// What a call sent leaves the upload file for the sent file beside it, so that the next call
// neither asks about nor posts again what the board already has. A write block runs from its
// "W ..." line through its "." end line, as the composing commands build it.

#include <cstddef>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

// Spelling used when the sent file is created; an existing file of that name in any letter case
// is the one used.
inline constexpr const char* kSentFileName = "Sent.TXT";

// The sent file in the directory of the upload file `uploadPath`.
std::string sentFileBeside(const std::string& uploadPath);

// Whether `content` holds a whole write block.
bool holdsWriteBlock(const Bytes& content);

// Whether the upload file (its name matched without regard to case) holds a whole write block;
// false when it is missing. Throws FileError when it exists but cannot be read.
bool uploadFileHoldsBlocks(const std::string& uploadPath);

// Moves the write blocks of `sentContent`, the upload file's bytes as the call sent them, out of
// the upload file `uploadPath` and to the end of the sent file beside it, in their order. The
// upload file may have changed since: blocks put in front of it during the call, and every
// other line, stay. A sent block no longer in the file is not moved. The sent file is replaced
// first, then the upload file, each atomically: a failure throws FileError and leaves the upload
// file as it was, so no block is ever lost. A missing upload file, or nothing to move, writes
// neither. Returns how many blocks were moved.
std::size_t moveSentBlocks(const std::string& uploadPath, const Bytes& sentContent);

}  // namespace mirview
