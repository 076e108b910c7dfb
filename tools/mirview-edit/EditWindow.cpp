/*
 * Shows one Shift-JIS file in a plain text window and writes it back. The constructor only builds
 * the window; load() must run before the text means anything. load() and save() share onDisk_, the
 * bytes last seen in the file, which lets save() notice a change made by another program. The
 * document's modified flag drives the window title and the questions asked on closing.
 */
#include "tools/mirview-edit/EditWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>

#include "core/settings/Settings.h"
#include "core/text/Cp932.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

constexpr int kMaxFontName = 31;
const QString kCaption = QStringLiteral("mirview-edit");
constexpr QChar kReplacement(0xFFFD);

}  // namespace

QFont articleViewerFont(const std::string& settingsPath) {
    const SettingsFile settings(settingsPath);
    Bytes name = settings.text(SettingKey::FontName, Reader::Editor);
    // The cut is made on the Shift-JIS bytes, before the conversion, so the limit counts bytes: 31
    // of them hold at most 15 two-byte characters.
    name = cutSjis(name, kMaxFontName);
    return programFont(toQt(name), settings.number(SettingKey::FontSize, Reader::Editor));
}

EditWindow::EditWindow(Prompter& prompter, std::string path, const QFont& font, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), path_(std::move(path)) {
    setObjectName(QStringLiteral("EditWindow"));
    resize(640, 480);

    textEdit_ = new QPlainTextEdit(this);
    textEdit_->setObjectName(QStringLiteral("Memo1"));
    textEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textEdit_->setFont(font);
    textEdit_->setAccessibleName(QStringLiteral("本文"));
    setCentralWidget(textEdit_);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu->setObjectName(QStringLiteral("File1"));
    QAction* saveAction = fileMenu->addAction(QStringLiteral("保存(&S)"));
    saveAction->setObjectName(QStringLiteral("Save1"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    fileMenu->addSeparator();
    QAction* quitAction = fileMenu->addAction(QStringLiteral("終了(&X)"));
    quitAction->setObjectName(QStringLiteral("Exit1"));
    connect(saveAction, &QAction::triggered, this, &EditWindow::save);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);

    // Qt replaces "[*]" with its mark for unsaved changes while the window is flagged as modified,
    // which the connection below keeps in step with the document.
    setWindowTitle(QFileInfo(fromPath(path_)).fileName() + QStringLiteral("[*] - ") + kCaption);
    connect(textEdit_->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
}

bool EditWindow::load() {
    const std::string target = resolveNoCase(path_);
    // Stays empty for a missing file, which keeps "absent" apart from "present with no bytes" when
    // save() compares.
    onDisk_.reset();
    if (existsNoCase(target)) {
        onDisk_ = readFileBytes(target);
        if (!onDisk_) {
            prompter_.reportError(this, QStringLiteral("ファイルを開けません: %1").arg(fromPath(target)));
            return false;
        }
    }
    QString text;
    for (const Bytes& line : splitLines(onDisk_.value_or(Bytes()))) text += toQt(line) + u'\n';
    textEdit_->setPlainText(text);
    textEdit_->document()->setModified(false);
    if (text.contains(kReplacement)) {
        // Given without a timeout, so the message stays until another replaces it.
        statusBar()->showMessage(
            QStringLiteral(
                "Shift-JIS として読めないバイトを「%1」で表示しています。保存する前にその文字を消してください。")
                .arg(kReplacement));
    }
    return true;
}

bool EditWindow::save() {
    QString bad;
    // Encoding comes before any look at the disk: on failure the file, onDisk_ and the modified
    // flag are all left as they were.
    const std::optional<Bytes> sjis = toSjis(textEdit_->toPlainText(), &bad);
    if (!sjis) {
        prompter_.tell(this, kCaption, cannotEncodeMessage(QStringLiteral("本文"), bad));
        return false;
    }
    const std::string target = resolveNoCase(path_);
    const std::optional<Bytes> now = existsNoCase(target) ? readFileBytes(target) : std::nullopt;
    // Whole contents are compared, not times, so a file rewritten with the same bytes raises no
    // question. One created or deleted since load() does, as an empty optional differs from one
    // with a value.
    if (now != onDisk_ &&
        !prompter_.askOkCancel(this, kCaption,
                               QStringLiteral("ファイルがほかのプログラムで変更されています。上書きしますか？"))) {
        return false;
    }
    const Bytes content = joinLinesCrLf(splitLines(*sjis));
    try {
        writeFileAtomic(path_, content);
        // Set only after the write succeeded, so that the next save compares with these bytes and
        // does not take the editor's own write for a foreign change.
        onDisk_ = content;
    } catch (const FileError& error) {
        prompter_.reportError(this, QString::fromUtf8(error.what()));
        return false;
    }
    textEdit_->document()->setModified(false);
    statusBar()->showMessage(QStringLiteral("保存しました"));
    return true;
}

// Asks up to two questions. OK to the first saves, and a save that fails or is declined keeps the
// window open. Cancel leads to the second, where OK drops the changes and Cancel returns to the
// text.
bool EditWindow::mayClose() {
    if (!textEdit_->document()->isModified()) return true;
    if (prompter_.askOkCancel(this, kCaption, QStringLiteral("変更が保存されていません。保存しますか？")))
        return save();
    return prompter_.askOkCancel(this, kCaption, QStringLiteral("変更を保存せずに閉じますか？"));
}

void EditWindow::closeEvent(QCloseEvent* event) {
    if (mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace mirview
