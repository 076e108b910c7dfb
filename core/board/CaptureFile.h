#pragma once
// The capture of a call: every byte the board sent after the connected notice, appended to
// the capture file in the work directory. Bytes are kept in a buffer and written in blocks;
// the call flushes whenever it waits for input, so a cancel or a crash loses at most what
// arrived since the last wait.

#include <string>

#include "core/text/TextFile.h"

namespace mirview {

// Whether a capture is there to be filed: a regular file of the user's at `path` (matched without
// regard to case, no link followed), in a directory fit to be the work directory.
bool captureFileAt(const std::string& path);

class CaptureFile {
public:
    CaptureFile() = default;
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Opens the capture, appending to an existing file. False when a capture is already open.
    // Throws FileError naming the path when the file cannot be opened or created, and when it
    // is not a regular file of the user's (a symbolic link is never followed) or its directory
    // is no work directory (workDirProblem).
    bool open(const std::string& path);

    // Keeps bytes for the file; they reach it at the next flush (or once the buffer is large).
    void append(const char* data, std::size_t size);

    // Writes out what is buffered. False when a write failed: the bytes stay buffered for the
    // next flush, and close() reports the failure.
    bool flush();

    // Flushes and closes. False when none was open. Throws FileError when the buffered bytes
    // cannot be written (the capture then stays open).
    bool close();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
    Bytes buffer_;
};

}  // namespace mirview
