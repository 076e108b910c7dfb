#pragma once
// The capture reader in the window: one object for the whole run, reading one source at a time
// into the shared state and the tree, with the status texts and messages of a reading.

#include <memory>
#include <string>

#include "core/capture/CaptureReader.h"
#include "core/capture/KeptCalls.h"
#include "ui/common/MainWindowParts.h"

namespace mirview {

class DataDirLock;

class LogLoader {
public:
    explicit LogLoader(MainWindowParts& parts);
    ~LogLoader();
    // Reads one source; returns when the reading is over. False when not everything of it was
    // filed: a file that could not be read or written. `keptCallsFollow`: readKeptCalls comes
    // next, so the archive's reading remembers its articles for it, when there are kept captures.
    bool readLog(LoadMode mode, bool keptCallsFollow = false);
    // Reads the kept captures of the program's calls, oldest first, as the capture of a call,
    // never into the archive and passing over what the archive's reading filed in this run. Their
    // mail was told when it came: no message for it. False when not everything was filed.
    bool readKeptCalls();

    // What a reading of a given file made of it.
    struct Reading {
        bool complete = true;  // everything was filed and the side files written
        int filed = 0;         // articles filed
    };
    // The reading of readLog on the file at `path`. A capture kept in Calls/ is the program's
    // own: its texts stay in it and are read from there when shown (see FileOwner).
    Reading readFile(const std::string& path, LoadMode mode);

    CaptureReader& reader() { return *reader_; }

private:
    // One reading of `path`; `tellMail`: the new-mail message after a reading that met mail.
    // The texts of a file the program owns stay in it and are read from there when shown.
    Reading readFound(const std::string& path, LoadMode mode, bool saveToFile, bool tellMail, FileOwner owner);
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
    FiledArticles filedFromArchive_;
};

}  // namespace mirview
