/*
 * Runs the message boxes and pickers modally and turns their results into plain values, with an
 * empty optional when a picker is cancelled. The file and font pickers are Qt's own rather than
 * the desktop's. createFontDialog and toQtFilter do the preparation and can be used without
 * showing anything.
 */
#include "ui/common/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QStringList>

#include "ui/common/ProgramFont.h"

namespace mirview {

namespace {

QString applicationTitle() { return QApplication::applicationDisplayName(); }

}  // namespace

bool QtPrompter::askOkCancel(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Left to itself, the box would render text that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the close box therefore count as Cancel and give false.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void QtPrompter::tell(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtPrompter::reportError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtPrompter::chooseOpenFile(QWidget* parent, const FileChoice& choice) {
    QFileDialog dialog(parent, choice.title, choice.initialDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AnyFile also accepts a typed name that does not exist yet.
    dialog.setFileMode(choice.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(toQtFilter(choice.filter));
    // An initial name such as "*.log" is a pattern, not a file that could be selected.
    if (!choice.initialName.isEmpty() && !choice.initialName.contains(u'*')) dialog.selectFile(choice.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QFont> QtPrompter::chooseFont(QWidget* parent, const QFont& initial) {
    const std::unique_ptr<QFontDialog> dialog = createFontDialog(parent, initial);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return dialog->selectedFont();
}

int QtPrompter::runDialog(QDialog& dialog) { return dialog.exec(); }

std::unique_ptr<QFontDialog> createFontDialog(QWidget* parent, const QFont& initial) {
    // The caller owns the dialog although it also has a parent, so it must be destroyed before
    // that parent.
    auto dialog = std::make_unique<QFontDialog>(parent);
    // The search below depends on this: only Qt's own dialog has combo boxes among its children.
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    // QFontDialog filters by writing system only through its own combo box: choosing Japanese
    // there, as a user would, narrows the family list before the current font is selected in it.
    if (!japaneseFamilies().isEmpty()) {
        for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
            // The writing system serves as the position in the combo box, so the entry must exist
            // and carry the expected name. Other combo boxes are passed over, and if none matches,
            // the picker opens with its list unfiltered.
            if (combo->count() <= QFontDatabase::Japanese ||
                combo->itemText(QFontDatabase::Japanese) != QFontDatabase::writingSystemName(QFontDatabase::Japanese))
                continue;
            combo->setCurrentIndex(QFontDatabase::Japanese);
            // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user,
            // so the signal is sent by hand to make the dialog filter.
            emit combo->activated(QFontDatabase::Japanese);
            break;
        }
    }
    dialog->setCurrentFont(uprightFont(initial));
    return dialog;
}

QString toQtFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // "LogFile|*.log;*.txt|ALL|*.*" splits into four parts: i = 0 gives "LogFile (*.log *.txt)", i
    // = 2 gives "ALL (*.*)", and ";;" joins them. A last name without a pattern is dropped, and an
    // empty string gives an empty filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace mirview
