#pragma once
// The capture reader in the window: one object for the whole run, reading one source at a time
// into the shared state and the tree, with the status texts and messages of a reading.

#include <memory>
#include <string>

#include "core/capture/CaptureReader.h"
#include "ui/common/MainWindowParts.h"

namespace mirview {

class DataDirLock;

class LogLoader {
public:
    explicit LogLoader(MainWindowParts& parts);
    ~LogLoader();
    // Reads one source; returns when the reading is over. False when not everything of it was
    // filed: a file that could not be read or written.
    bool readLog(LoadMode mode);
    // The same for the file at `path`, read as `mode` says; the texts of a file the program owns
    // stay in it and are read from there when shown (see FileOwner).
    bool readLogFile(const std::string& path, LoadMode mode, FileOwner owner);

    CaptureReader& reader() { return *reader_; }

private:
    // The file a source reads, or empty when the reading stops before opening anything.
    std::string findFile(LoadMode mode);
    // Takes the data directory's lock; while another program holds it, the status bar says so
    // under a wait cursor.
    void waitForDataDir(DataDirLock& lock);
    void reportFileError(const std::exception& error);
    // The message box, and a desktop notice when mail was filed and the user is elsewhere.
    void tellNewMail(int filedMail);

    MainWindowParts& parts_;
    std::unique_ptr<CaptureReader> reader_;
};

}  // namespace mirview
