#pragma once
// mirview-edit: the program's own editor for its Shift-JIS text files (the work file of a
// reply or room message, the upload file). It keeps the file's lines, shows them as text and
// writes them back with CR LF after every line.
//
// Bytes that are not valid Shift-JIS show as U+FFFD. U+FFFD cannot be written in Shift-JIS, so
// a file holding such bytes can be read and closed unchanged, but saving is refused until those
// characters are removed: the editor never writes a byte it did not understand.

#include <QFont>
#include <QMainWindow>
#include <optional>
#include <string>

class QAction;
class QPlainTextEdit;

namespace mirview {

class Prompter;

// The article viewer's font: [Font] Name (cut to 31 bytes) and Size of the settings file.
QFont articleViewerFont(const std::string& settingsPath);

class EditWindow : public QMainWindow {
    Q_OBJECT
public:
    // `path` is the file's path as the file system spells it.
    EditWindow(Prompter& prompter, std::string path, const QFont& font, QWidget* parent = nullptr);

    // Reads the file; a missing file gives an empty text. False, after telling the user, when
    // the file exists but cannot be read.
    bool load();
    // Writes the text atomically; false, after telling the user, when nothing was written. A file
    // that changed on disk since it was read (mirview puts new messages on top of the upload file
    // while it is open here) is overwritten only when the user says so.
    bool save();

    QPlainTextEdit* textEdit() const { return textEdit_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether the window may close: asks when there are unsaved changes.
    bool mayClose();

    Prompter& prompter_;
    std::string path_;
    std::optional<std::string> onDisk_;  // the file as read or last written; nothing when absent
    QPlainTextEdit* textEdit_;
};

}  // namespace mirview
