#include "ui/reading/LogLoader.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QTreeView>
#include <optional>

#include "core/capture/CaptureReader.h"
#include "core/settings/DataDirLock.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "ui/common/DesktopNotice.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

const QString kAppTitle = QStringLiteral("ミルカログビュワー");

// Whether the user is at the window: it, or a dialog of it, is the active window.
bool userAtWindow(const QWidget* window) {
    for (const QWidget* active = QApplication::activeWindow(); active; active = active->parentWidget()) {
        if (active == window) return true;
    }
    return false;
}

}  // namespace

LogLoader::LogLoader(MainWindowParts& parts) : parts_(parts), reader_(std::make_unique<CaptureReader>(parts.state)) {}
LogLoader::~LogLoader() = default;

std::string LogLoader::findFile(LoadMode mode) {
    const ProgramState& state = parts_.state;
    const SettingsFile settings(state.settingsPath());
    switch (mode) {
        case LoadMode::ChosenFile: {
            FileChoice choice;
            choice.filter = QStringLiteral("LogFile|*.log|ALL|*.*");
            choice.initialDir = toQt(settings.text(SettingKey::LogPath, Reader::LogReader));
            const std::optional<QString> chosen = parts_.prompter.chooseOpenFile(parts_.window, choice);
            return chosen ? toPath(*chosen) : std::string();
        }
        case LoadMode::PastLog:
            return existsNoCase(state.pastLogPath()) ? state.pastLogPath() : std::string();
        case LoadMode::CallCapture:
            return pathFromSetting(settings.text(SettingKey::TmpDir, Reader::LogReader)) + "log.$$$";
        case LoadMode::DailyLog: {
            const std::string path =
                pathFromSetting(settings.text(SettingKey::LogPath, Reader::LogReader) +
                                settings.text(SettingKey::LogName, Reader::LogReader) + state.todayStamp + ".log");
            if (!existsNoCase(path)) {
                parts_.setFileText(QStringLiteral("[Cannot open LOG File.]  "));
                return std::string();
            }
            return path;
        }
    }
    return std::string();
}

void LogLoader::waitForDataDir(DataDirLock& lock) {
    QString before;
    bool waited = false;
    lock.lock([this, &before, &waited] {
        waited = true;
        if (parts_.stateLabel) before = parts_.stateLabel->text();
        parts_.setStateText(QStringLiteral("他のプログラムが読み込み中です。待っています…"));
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The wait blocks this thread: the text is painted now. No events are handled, so that
        // no second reading can start inside this one.
        if (parts_.stateLabel) parts_.stateLabel->repaint();
    });
    if (!waited) return;
    QApplication::restoreOverrideCursor();
    parts_.setStateText(before);
}

bool LogLoader::readLog(LoadMode mode, bool keptCallsFollow) {
    const std::string path = findFile(mode);
    if (path.empty()) {
        parts_.setStateText(QStringLiteral("待機中"));
        return true;
    }
    // Remembering a large archive's articles takes time and memory: only for kept captures.
    std::optional<RememberFiled> remembering;
    if (mode == LoadMode::PastLog && keptCallsFollow && !listKeptCalls(keptCallsDir(parts_.state.programDir)).empty())
        remembering.emplace(*reader_, filedFromArchive_);
    return readFound(path, mode, parts_.state.saveToFile, true, ownerOf(mode)).complete;
}

LogLoader::Reading LogLoader::readFile(const std::string& path, LoadMode mode) {
    // A capture kept in Calls/ is the program's own and never changes: its texts stay there.
    const bool kept = path.rfind(keptCallsDir(parts_.state.programDir), 0) == 0;
    return readFound(path, mode, parts_.state.saveToFile, true, kept ? FileOwner::Program : ownerOf(mode));
}

bool LogLoader::readKeptCalls() {
    bool allFiled = true;
    const SkipFiled skip(*reader_, filedFromArchive_);
    for (const std::string& path : listKeptCalls(keptCallsDir(parts_.state.programDir)))
        allFiled = readFound(path, LoadMode::CallCapture, false, false, FileOwner::Program).complete && allFiled;
    return allFiled;
}

LogLoader::Reading LogLoader::readFound(const std::string& path, LoadMode mode, bool saveToFile, bool tellMail,
                                        FileOwner owner) {
    ReadResult result;
    if (mode != LoadMode::DailyLog) parts_.setStateText(QStringLiteral("読込中"));
    std::optional<FileError> readError;
    std::optional<FileError> memberError;
    {
        // Another program on the data directory reads into the same side files: the reading
        // and its last write of Member.txt wait for it and hold it off, but the messages that
        // wait for the user come after the lock is given up.
        DataDirLock lock(parts_.state.programDir);
        waitForDataDir(lock);
        try {
            result = reader_->readFile(path, mode, saveToFile, owner);
        } catch (const FileError& error) {
            readError = error;
        }
        // Today's log there but held by another program: nothing is read, the reading still
        // ends as usual.
        const bool dailyLogHeld = readError && mode == LoadMode::DailyLog && readError->path() == resolveNoCase(path);
        if (!readError || dailyLogHeld) {
            readError.reset();
            try {
                reader_->writeMembers();
            } catch (const FileError& error) {
                memberError = error;
            }
        }
    }
    if (readError) {
        const bool captureItself = readError->path() == resolveNoCase(path);
        // The reading ends here; what was filed until now stays filed.
        if (!captureItself && mode != LoadMode::DailyLog && parts_.tree) parts_.tree->collapseAll();
        reportFileError(*readError);
        // A mail filed before the error is there to read.
        if (tellMail && reader_->lastReading().mail > 0) tellNewMail(reader_->lastReading().mail);
        parts_.setStateText(QStringLiteral("待機中"));
        return {false, reader_->lastReading().filed};
    }
    if (mode != LoadMode::DailyLog && parts_.tree) parts_.tree->collapseAll();

    if (tellMail && result.newMailSeen) tellNewMail(result.mail);
    if (memberError) reportFileError(*memberError);
    parts_.setStateText(QStringLiteral("待機中"));
    return {!memberError, result.filed};
}

void LogLoader::tellNewMail(int filedMail) {
    // The box waits in the window; a user in another window learns of the mail from the desktop.
    if (filedMail > 0 && !userAtWindow(parts_.window)) {
        sendDesktopNotice(QStringLiteral("新着メール"), QStringLiteral("メールが %1 通届きました。").arg(filedMail));
    }
    parts_.prompter.tell(parts_.window, kAppTitle, QStringLiteral("You have a New Mail!!"));
}

void LogLoader::reportFileError(const std::exception& error) {
    parts_.prompter.reportError(parts_.window, QString::fromUtf8(error.what()));
}

}  // namespace mirview
