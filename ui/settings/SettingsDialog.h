#pragma once
// The settings dialog. It lives for the whole run and its fields are the live store of a few
// settings (editor, work directory, signature, quote mark and the call's fields), which the
// composing commands and the board call read through LiveSettings.

#include <QDialog>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "core/settings/LiveSettings.h"
#include "ui/common/MainWindowParts.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace mirview {

class DirectoryPicker;

class SettingsDialog : public QDialog, public LiveSettings {
    Q_OBJECT
public:
    SettingsDialog(MainWindowParts& parts, DirectoryPicker& dirSel, QWidget* parent = nullptr);

    // Loads the identity, paths, start-up switches and room list (not the call settings).
    void FormCreate();
    // Opens the dialog: loads every field from the settings file, shows it, saves on "完了".
    void openSettings();

    void SpeedButton1Click();  // Upload directory
    void SpeedButton2Click();  // logpath directory
    void SpeedButton3Click();  // tmpdir directory
    void SpeedButton4Click();  // editor program
    void Button1Click();       // room list from a file
    void BaudTrackChange(int position);
    void ComTrackChange(int position);
    void lognameChange();

    Bytes editorPath() const override;
    Bytes tmpDir() const override;
    Bytes sign() const override;
    Bytes inyou() const override;
    CallFields callFields() const override;
    void setCallFields(const CallFields& fields) override;

private:
    // Every value that "完了" writes, as Shift-JIS.
    struct Entered {
        Bytes callSign, inyou, sign, logName, editorPath, tmpDir, logPath, upFile;
        int baudRate = 0;
        Bytes commPort, rbbsCall, allRead, waitst, n1, quit;
        Lines rooms;
    };
    struct Snapshot {
        QObject* field;
        QString text;
        QVariant loadedBytes, loadedText;
    };

    void buildPage1(QWidget* page);
    void buildPage2(QWidget* page);
    void buildPage3(QWidget* page);
    void buildPage4(QWidget* page);
    QLineEdit* addEdit(const char* name, int maxLength = 0, const QString& hint = QString());

    void loadIdentityAndPaths();
    void loadSwitches();
    void loadRoomList();
    void pickDirectory(QLineEdit* field);
    // The values to save, or nothing after telling the user which field cannot be written.
    std::optional<Entered> collect();
    void okClick();
    void save(const Entered& values);
    std::vector<Snapshot> snapshot() const;
    void restore(const std::vector<Snapshot>& saved);

    MainWindowParts& parts_;
    DirectoryPicker& dirSel_;

    // The controls, named as their object names.
    QTabWidget* TabbedNotebook1 = nullptr;
    QLineEdit *CallSign = nullptr, *Inyou = nullptr, *Sign = nullptr, *EditorPath = nullptr, *tmpdir = nullptr,
              *logpath = nullptr, *Upload = nullptr, *logname = nullptr, *Edit2 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPlainTextEdit* RoomList = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit *Baudrate = nullptr, *ComPort = nullptr, *RbbsCall = nullptr, *AllRead = nullptr, *N1 = nullptr,
              *quit = nullptr, *waitst = nullptr;
    QSlider *BaudTrack = nullptr, *ComTrack = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
};

}  // namespace mirview
