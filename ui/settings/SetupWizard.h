#pragma once
// The setup wizard of a first run: eight pages that ask for the callsign, the editor, the work,
// log and upload directories, the room list and the way to the TNC, then write the room list and
// the settings: a fresh settings file when there is none, else its own keys into the file there,
// which keeps the rest. It does not go on without a callsign.
// It runs at start only while the first-run flag file exists, and deletes that file as it closes.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "core/settings/Settings.h"
#include "ui/common/MainWindowParts.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace mirview {

class DirectoryPicker;

// One page of the wizard: its help text and fields, and at the bottom a small picture with
// "戻る" and "次へ" ("[完了]" on the last page). The first page has no "戻る" and no picture.
class WizardPage : public QWidget {
public:
    // The page is shown: Enter goes forward, and the keyboard starts in its first field.
    void enter();
    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    bool isLast() const { return place_ == Place::Last; }

protected:
    enum class Place { Last, NotLast };
    enum class Fields { AtTop, FillThePage };

    WizardPage(int number, Place place, QWidget* parent);
    QVBoxLayout* box() const { return box_; }
    // The help text "HelpText<n>" at the top of the page.
    QLabel* addHelp(const QString& text);
    // Makes `field` the buddy of the help text and gives it a short accessible name.
    void labelField(QWidget* field, const QString& accessibleName);
    void setFirstField(QWidget* field) { firstField_ = field; }
    // The row of buttons at the bottom; pages with fields at the top push it down.
    void addNavigation(Fields fields);

private:
    int number_;
    Place place_;
    QVBoxLayout* box_;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QWidget* firstField_ = nullptr;
};

class CallsignPage;
class ProgramsPage;
class DirectoryPage;
class RoomListPage;
class CallRoutePage;
class SummaryPage;

class SetupWizard : public QDialog {
    Q_OBJECT
public:
    SetupWizard(MainWindowParts& parts, DirectoryPicker& directoryPicker, QWidget* parent = nullptr);

    // Runs the wizard when ProgramDir + "MirWiz.flg" exists, then deletes that file.
    void runOnFirstStart();

private:
    void addPage(WizardPage* page);
    void showPage(int index);
    void goForward();
    void goBack();
    // Whether the callsign page has a callsign; if not, says so and shows that page.
    bool callsignGiven();
    void buildSummary();
    void finish();
    // Throws FileError naming the file that cannot be written.
    void writeSettings(const Settings& values) const;

    MainWindowParts& parts_;
    QStackedWidget* pages_ = nullptr;
    std::vector<WizardPage*> pageList_;
    CallsignPage* callsignPage_ = nullptr;
    ProgramsPage* programsPage_ = nullptr;
    DirectoryPage* logDirPage_ = nullptr;
    DirectoryPage* uploadDirPage_ = nullptr;
    RoomListPage* roomListPage_ = nullptr;
    CallRoutePage* callRoutePage_ = nullptr;
    SummaryPage* summaryPage_ = nullptr;
};

}  // namespace mirview
