#pragma once
// The settings dialog. It lives for the whole run and edits a copy of the settings read from the
// file at each opening; "完了" hands the edited copy back to be written and applied. The live
// settings the program keeps (editor, work directory, signature, quote mark and the call's
// commands) follow what its fields show: at creation, at each opening, on "完了" and when a
// cancel puts the fields back.

#include <QDialog>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "core/settings/Settings.h"
#include "ui/common/MainWindowParts.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace mirview {

class DirectoryPicker;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(MainWindowParts& parts, DirectoryPicker& directoryPicker, Settings& live, QWidget* parent = nullptr);

    // Loads the identity, paths, start-up switches and room list (not the call settings).
    void loadAtStart();
    // Opens the dialog on the settings file; saves and applies what "完了" hands back.
    void openSettings();
    // Where the port field looks for the serial devices it offers ("/dev" unless told).
    void setDeviceDirectory(std::string devRoot);

private:
    // What "完了" hands back.
    struct Edited {
        Settings settings;
        Lines rooms;
    };
    // One text field and the key it edits; `name` tells the user which field cannot be written.
    struct TextField {
        QLineEdit* edit;
        SettingKey key;
        const char* name;
    };
    struct Snapshot {
        QObject* field;
        QString text;
        QVariant loadedBytes, loadedText;
    };

    void buildPathsPage(QWidget* page);
    void buildStartupPage(QWidget* page);
    void buildRoomsPage(QWidget* page);
    void buildCallPage(QWidget* page);
    // The groups of the call page below the original one: the route, each route's own
    // settings, and the path and time limits both routes share.
    QGroupBox* buildRouteGroup(QWidget* page);
    QGroupBox* buildSerialTncGroup(QWidget* page);
    QGroupBox* buildAgwGroup(QWidget* page);
    QGroupBox* buildPathAndLimitsGroup(QWidget* page);
    QLineEdit* addEdit(const char* objectName, int maxLength = 0, const QString& hint = QString());

    SettingsFile settingsFile() const;
    void showIdentityAndPaths(const Settings& values);
    void showSwitches(const Settings& values);
    void showCallSettings(const Settings& values);
    void showSpeedAndPort(const CallSettings& call);
    void showRoute(const CallSettings& call);
    // The controls of the route not chosen are disabled.
    void enableChosenRoute();
    // Fills the port field's list with the serial devices present; its text stays.
    void offerSerialDevices();
    void loadRoomList();
    // The settings as the fields show them now; a field that code page 932 cannot hold gives
    // nothing, and `refused` names it when asked.
    std::optional<Settings> shownSettings(QString* refusedField = nullptr, QString* refusedText = nullptr) const;
    void updateLive();
    // The values to save, or nothing after telling the user which field cannot be written.
    std::optional<Edited> collect();
    // Whether the digipeater path is one a call can use; if not, says so and shows the field.
    bool viaPathUsable(const Bytes& via);
    void confirm();
    void save(const Edited& edited);
    std::vector<Snapshot> snapshot() const;
    void restore(const std::vector<Snapshot>& saved);

    void pickDirectory(QLineEdit* field);
    void pickUploadDirectory();
    void pickLogDirectory();
    void pickWorkDirectory();
    void pickEditor();
    void loadRoomsFromFile();
    void baudRateSliderMoved(int position);
    void commPortSliderMoved(int position);
    void showSampleLogName();

    MainWindowParts& parts_;
    DirectoryPicker& directoryPicker_;
    Settings& live_;

    QTabWidget* pages_ = nullptr;
    // Paths and identity.
    QLineEdit *callsignEdit_ = nullptr, *quoteMarkEdit_ = nullptr, *signatureEdit_ = nullptr,
              *editorPathEdit_ = nullptr, *workDirEdit_ = nullptr, *logDirEdit_ = nullptr, *uploadDirEdit_ = nullptr,
              *logNameEdit_ = nullptr, *sampleLogNameEdit_ = nullptr;
    QPushButton *pickUploadDirButton_ = nullptr, *pickLogDirButton_ = nullptr, *pickWorkDirButton_ = nullptr,
                *pickEditorButton_ = nullptr;
    // Start-up and toolbar.
    QCheckBox *loadPastLogBox_ = nullptr, *loadLogBox_ = nullptr, *saveToFileBox_ = nullptr, *toolbarBox_ = nullptr,
              *loadCallsBox_ = nullptr;
    // Rooms.
    QLineEdit* mailNodeLine_ = nullptr;
    QPlainTextEdit* roomListMemo_ = nullptr;
    QPushButton* roomsFromFileButton_ = nullptr;
    // The board call.
    QLineEdit *baudRateEdit_ = nullptr, *commPortEdit_ = nullptr, *boardCallEdit_ = nullptr, *readNewEdit_ = nullptr,
              *listNewEdit_ = nullptr, *quitEdit_ = nullptr, *promptEdit_ = nullptr;
    QSlider *baudRateSlider_ = nullptr, *commPortSlider_ = nullptr;
    // The port field's list of devices; its line is commPortEdit_.
    QComboBox* commPortList_ = nullptr;
    // The route to the TNC, each route's own settings, and what both routes share.
    QRadioButton *serialRouteButton_ = nullptr, *agwRouteButton_ = nullptr;
    QGroupBox *serialTncGroup_ = nullptr, *agwGroup_ = nullptr;
    QLineEdit *connectedNoticeEdit_ = nullptr, *disconnectCommandEdit_ = nullptr, *tncInitEdit_ = nullptr,
              *agwHostEdit_ = nullptr, *viaEdit_ = nullptr;
    QSpinBox *agwPortBox_ = nullptr, *agwRadioPortBox_ = nullptr, *connectTimeoutBox_ = nullptr,
             *silenceTimeoutBox_ = nullptr;
    std::string deviceRoot_ = "/dev";
    QPushButton *okButton_ = nullptr, *cancelButton_ = nullptr;
    // Every text field, in the order "完了" checks them.
    std::vector<TextField> textFields_;
};

}  // namespace mirview
