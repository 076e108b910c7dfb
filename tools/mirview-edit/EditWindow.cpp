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
    name = cutSjis(name, kMaxFontName);
    return programFont(toQt(name), settings.number(SettingKey::FontSize, Reader::Editor));
}

EditWindow::EditWindow(Prompter& prompter, std::string path, const QFont& font, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), path_(std::move(path)) {
    setObjectName(QStringLiteral("EditWindow"));
    resize(640, 480);

    Memo1_ = new QPlainTextEdit(this);
    Memo1_->setObjectName(QStringLiteral("Memo1"));
    Memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1_->setFont(font);
    Memo1_->setAccessibleName(QStringLiteral("本文"));
    setCentralWidget(Memo1_);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("File1"));
    QAction* save = file->addAction(QStringLiteral("保存(&S)"));
    save->setObjectName(QStringLiteral("Save1"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了(&X)"));
    quit->setObjectName(QStringLiteral("Exit1"));
    connect(save, &QAction::triggered, this, &EditWindow::save);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    setWindowTitle(QFileInfo(fromPath(path_)).fileName() + QStringLiteral("[*] - ") + kCaption);
    connect(Memo1_->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
}

bool EditWindow::load() {
    const std::string target = resolveNoCase(path_);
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
    Memo1_->setPlainText(text);
    Memo1_->document()->setModified(false);
    if (text.contains(kReplacement)) {
        statusBar()->showMessage(
            QStringLiteral(
                "Shift-JIS として読めないバイトを「%1」で表示しています。保存する前にその文字を消してください。")
                .arg(kReplacement));
    }
    return true;
}

bool EditWindow::save() {
    QString bad;
    const std::optional<Bytes> sjis = toSjis(Memo1_->toPlainText(), &bad);
    if (!sjis) {
        prompter_.tell(this, kCaption, cannotEncodeMessage(QStringLiteral("本文"), bad));
        return false;
    }
    const std::string target = resolveNoCase(path_);
    const std::optional<Bytes> now = existsNoCase(target) ? readFileBytes(target) : std::nullopt;
    if (now != onDisk_ &&
        !prompter_.askOkCancel(this, kCaption,
                               QStringLiteral("ファイルがほかのプログラムで変更されています。上書きしますか？"))) {
        return false;
    }
    const Bytes content = joinLinesCrLf(splitLines(*sjis));
    try {
        writeFileAtomic(path_, content);
        onDisk_ = content;
    } catch (const FileError& error) {
        prompter_.reportError(this, QString::fromUtf8(error.what()));
        return false;
    }
    Memo1_->document()->setModified(false);
    statusBar()->showMessage(QStringLiteral("保存しました"));
    return true;
}

bool EditWindow::mayClose() {
    if (!Memo1_->document()->isModified()) return true;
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
