/*
 * Builds the small picture buttons and runs the file dialogs behind them, handing results back
 * without touching any field. Both pick functions ask through the Prompter and return an empty
 * optional on cancel, so a caller changes its field only when a value comes back. No state is kept
 * between calls.
 */
#include "ui/settings/SettingsPickers.h"

#include <QAbstractSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

QPushButton* pickerButton(QWidget* parent, const char* objectName, PickerKind kind, const QString& accessibleName) {
    const bool directory = kind == PickerKind::Directory;
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(objectName));
    // The icon comes from the parent's style, so `parent` must not be null.
    button->setIcon(parent->style()->standardIcon(directory ? QStyle::SP_DirOpenIcon : QStyle::SP_FileIcon));
    button->setAccessibleName(accessibleName);
    button->setAccessibleDescription(directory ? QStringLiteral("Directory選択を開く")
                                               : QStringLiteral("ファイルを選ぶ"));
    // Inside a dialog, an auto-default button with the focus would take Enter from the dialog's
    // default button.
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    return button;
}

// With `current` as /usr/bin/vi the dialog starts in /usr/bin; a bare name such as vi starts it in
// the process's working directory.
std::optional<QString> pickEditorProgram(Prompter& prompter, QWidget* parent, const QString& current) {
    // Programs here carry no extension, so every file is offered.
    FileChoice choice{QStringLiteral("開く"), QStringLiteral("全てのファイル|*"), QFileInfo(current).absolutePath(),
                      QString(), true};
    std::optional<QString> file = prompter.chooseOpenFile(parent, choice);
    if (!file) return std::nullopt;
    return QFileInfo(*file).absoluteFilePath();
}

std::optional<Lines> pickRoomListFile(Prompter& prompter, QWidget* parent, const QString& filter,
                                      const QString& initialName, const QString& programDir) {
    FileChoice choice{QStringLiteral("開く"), filter, programDir, initialName, true};
    std::optional<QString> file = prompter.chooseOpenFile(parent, choice);
    if (!file) return std::nullopt;
    try {
        return readLinesOrThrow(toPath(*file));
    } catch (const FileError& error) {
        // Reported here, so callers need no message of their own.
        prompter.reportError(parent, fromPath(error.what()));
        return std::nullopt;
    }
}

void nameForScreenReaders(QWidget* field, const QString& accessibleName) {
    field->setAccessibleName(accessibleName);
    if (qobject_cast<QAbstractSpinBox*>(field)) {
        if (auto* line = field->findChild<QLineEdit*>()) line->setAccessibleName(accessibleName);
    }
}

}  // namespace mirview
