#pragma once
// The setup wizard of a first run: seven pages that ask for the callsign, the editor, the work,
// log and upload directories and the room list, then write a fresh settings file and room list.
// It runs at start only while the first-run flag file exists, and deletes that file as it closes.

#include <QDialog>
#include <optional>

#include "ui/common/MainWindowParts.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace mirview {

class DirectoryPicker;

class SetupWizard : public QDialog {
    Q_OBJECT
public:
    SetupWizard(MainWindowParts& parts, DirectoryPicker& dirSel, QWidget* parent = nullptr);

    // Runs the wizard when ProgramDir + "MirWiz.flg" exists, then deletes that file.
    void FormCreate();

    void nextClick();
    void backClick();
    void finishClick();
    void SpeedButton5Click();  // editor program
    void SpeedButton6Click();  // work directory
    void SpeedButton7Click();  // log directory
    void SpeedButton8Click();  // upload directory
    void Button24Click();      // room list from a file

private:
    QWidget* addPage(int number, const QString& help);
    QPushButton* addNavigation(QWidget* page, int number);
    QPushButton* fileButton(const char* name, QWidget* parent, bool directory, const char* accessibleName);
    // Makes `field` the buddy of page `number`'s help text and gives it a short accessible name.
    void labelField(QWidget* page, int number, QWidget* field, const QString& accessibleName);
    // The shown page's forward button becomes the default and its first field takes the focus.
    void pageShown(int index);
    void pickDirectory(QLineEdit* field);
    void buildSummary();

    MainWindowParts& parts_;
    DirectoryPicker& dirSel_;
    QStackedWidget* Notebook1 = nullptr;
    QLineEdit *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr;
    QPushButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr, *SpeedButton8 = nullptr;
    QPlainTextEdit* Memo12 = nullptr;
    QPushButton* Button24 = nullptr;
    QPlainTextEdit* AllSetting = nullptr;
    // Per page: "次へ" (or "[完了]"), and the field the keyboard starts in (none on the first).
    QPushButton* forward_[7] = {};
    QWidget* firstField_[7] = {};
};

}  // namespace mirview
