#pragma once
// The capture reader in the window: one object for the whole run, reading one source at a time
// into the shared state and the tree, with the status texts and messages of a reading.

#include <memory>
#include <string>

#include "ui/common/MainWindowParts.h"

namespace mirview {

class CaptureReader;
class DataDirLock;

class LogLoader {
public:
    explicit LogLoader(MainWindowParts& parts);
    ~LogLoader();
    // Reads one source; returns when the reading is over. False when not everything of it was
    // filed: articles refused by a full table, or a file that could not be read or written.
    bool readLog(LoadMode mode);

    // What a reading of a given file made of it.
    struct Reading {
        bool complete = true;  // everything was filed and the side files written
        int filed = 0;         // articles filed
    };
    // The reading of readLog on the file at `path`.
    Reading readFile(const std::string& path, LoadMode mode);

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
