#include "ui/settings/SetupWizard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCursor>
#include <optional>

#include "core/board/SerialDevices.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "resources/Pictures.h"
#include "ui/common/DialogTools.h"
#include "ui/common/FieldText.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/settings/DirectoryPicker.h"
#include "ui/settings/LinkSetting.h"
#include "ui/settings/SettingsPickers.h"

namespace mirview {

namespace {

constexpr int kPages = 8;

// The sections of a fresh settings file.
constexpr std::initializer_list<const char*> kFreshSections = {"Data", "Dir", "Font", "Comm"};
// The keys the wizard asks for or sets, which it writes into a settings file that is there; the
// rest of [Comm] stays the settings dialog's, and a key added later keeps what the user chose.
constexpr std::initializer_list<SettingKey> kWizardKeys = {
    SettingKey::CallSign,    SettingKey::Inyou,   SettingKey::Sign,       SettingKey::SaveToFile, SettingKey::LoadLog,
    SettingKey::LoadPastLog, SettingKey::ToolBar, SettingKey::EditorPath, SettingKey::TmpDir,     SettingKey::LogPath,
    SettingKey::LogName,     SettingKey::UpFile,  SettingKey::FontName,   SettingKey::FontSize,   SettingKey::CommPort,
    SettingKey::Link,        SettingKey::AgwHost, SettingKey::AgwPort,
};

const QString kNoCallsignMessage = QStringLiteral(
    "コールサインが入力されていません。\n"
    "コールサインは、あなた宛のメールを見分けるために使います。コールサインを入力して下さい。");

const char* const kHelp[kPages - 1] = {
    "　ミルカログビュワーのセットアップウィザードへようこそ。\n"
    "　このウィザードは、ミルカログビュワーを使うために必要な設定を作ります。"
    "画面の指示に従って入力し、「次へ」を押して下さい。",

    "　あなたのコールサインを６文字（または５文字）で入力して下さい。"
    "SSID は付けないで下さい。\n"
    "　コールサインは、あなた宛のメールを見分けるために使います。",

    "　ミルカログビュワーが使うディレクトリとファイルを設定します。\n"
    "　テキストエディタには、メールやアーティクルを書く時に使うエディタのフルパス名を入力して下さい。\n"
    "　作業用ディレクトリには、作業用のファイルを置くディレクトリを入力して下さい。"
    "最後に'/'を付けて下さい。",

    "　ミルカログビュワーは、起動するたびに、その日の日付がファイル名に入ったログファイルを"
    "読み込むことができます。\n"
    "　通信ソフトがログファイルを保存するディレクトリを入力して下さい。\n"
    "　例: /home/user/rbbs/log/",

    "　ミルカログビュワーで書いたメッセージは、このディレクトリの一つのファイルにまとめられます。"
    "そのファイルをRBBSにアップロードして下さい。\n"
    "　アップロードファイルを置くディレクトリを入力して下さい。",

    "　使うルームを一行に一つずつ書いて下さい。例のように、ルーム名の後ろにコメントを"
    "付けることができます。ただし、コメントの中に他のルーム名を書かないで下さい。"
    "コメントがルームと見なされてしまいます。\n"
    "　「ファイルから読み込む」を押すと、ファイルからルーム名を読み込みます。",

    "　ボードを呼び出す時に使うTNCを選んで下さい。\n"
    "　シリアルポートにつないだTNCを使う時は、そのポートを入力して下さい。例: /dev/ttyUSB0\n"
    "　ソフトウェアTNC (Dire Wolf など) を使う時は、AGWサーバーを選んで、そのホストとポート番号を"
    "入力して下さい。",
};

QFont minchoFont() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& wanted :
             {QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝"), QStringLiteral("Noto Serif CJK JP"),
              QStringLiteral("IPAexMincho"), QStringLiteral("TakaoMincho")}) {
            if (families.contains(wanted)) return wanted;
        }
        return QString();
    }();
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    font.setStyleHint(QFont::Serif);
    font.setPointSize(10);
    return font;
}

QLabel* helpLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(minchoFont());
    return label;
}

QLabel* pictureLabel(int page, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Image%1").arg(page));
    label->setPixmap(pictures::wizardPicture(page));
    label->setAccessibleName(QStringLiteral("セットアップウィザードの絵"));
    label->setAccessibleDescription(QStringLiteral("飾りの絵"));
    return label;
}

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

// A directory button of the wizard: on "決定" the field takes the chosen directory and a
// separator, always; on "取り消し" it is left alone.
void pickDirectory(MainWindowParts& parts, DirectoryPicker& picker, QLineEdit* field) {
    if (std::optional<QString> chosen = picker.choose(parts.prompter, field->text())) field->setText(*chosen + u'/');
}

}  // namespace

WizardPage::WizardPage(int number, Place place, QWidget* parent)
    : QWidget(parent), number_(number), place_(place), box_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("Page%1").arg(number));
}

QLabel* WizardPage::addHelp(const QString& text) {
    QLabel* label = helpLabel(text, this);
    label->setObjectName(QStringLiteral("HelpText%1").arg(number_));
    box_->addWidget(label);
    return label;
}

void WizardPage::labelField(QWidget* field, const QString& accessibleName) {
    // The page's help text is the field's label; the short name is what a screen reader says first.
    if (auto* help = findChild<QLabel*>(QStringLiteral("HelpText%1").arg(number_))) help->setBuddy(field);
    field->setAccessibleName(accessibleName);
}

void WizardPage::addNavigation(Fields fields) {
    if (fields == Fields::AtTop) box_->addStretch(1);
    auto* row = new QHBoxLayout;
    const bool first = number_ == 1;
    if (!first) row->addWidget(pictureLabel(number_, this), 0, Qt::AlignBottom);
    row->addStretch(1);
    if (!first) {
        back_ = namedButton(this, QStringLiteral("BackButton%1").arg(number_), QStringLiteral("戻る"));
        row->addWidget(back_, 0, Qt::AlignBottom);
    }
    forward_ = place_ == Place::Last
                   ? namedButton(this, QStringLiteral("FinishButton"), QStringLiteral("[完了]"))
                   : namedButton(this, QStringLiteral("NextButton%1").arg(number_), QStringLiteral("次へ"));
    row->addWidget(forward_, 0, Qt::AlignBottom);
    box_->addLayout(row);
}

void WizardPage::enter() {
    // Enter goes forward on every page, and the keyboard starts in the page's first field.
    forward_->setDefault(true);
    (firstField_ ? firstField_ : forward_)->setFocus();
}

// Page 1: welcome, a large picture beside the text.
class WelcomePage : public WizardPage {
public:
    explicit WelcomePage(QWidget* parent) : WizardPage(1, Place::NotLast, parent) {
        auto* row = new QHBoxLayout;
        row->addWidget(pictureLabel(1, this), 0, Qt::AlignTop);
        QLabel* help = helpLabel(QString::fromUtf8(kHelp[0]), this);
        help->setObjectName(QStringLiteral("HelpText1"));
        row->addWidget(help, 1);
        box()->addLayout(row, 1);
        addNavigation(Fields::FillThePage);
    }
};

// Page 2: the callsign.
class CallsignPage : public WizardPage {
public:
    explicit CallsignPage(QWidget* parent) : WizardPage(2, Place::NotLast, parent) {
        addHelp(QString::fromUtf8(kHelp[1]));
        callsign_ = lineEdit("Edit5", this);
        callsign_->setMaxLength(6);
        QFont big = callsign_->font();
        big.setPointSize(20);
        big.setBold(true);
        callsign_->setFont(big);
        callsign_->setFixedWidth(160);
        labelField(callsign_, QStringLiteral("コールサイン"));
        box()->addWidget(callsign_);
        setFirstField(callsign_);
        addNavigation(Fields::AtTop);
    }
    QLineEdit* callsign() const { return callsign_; }

private:
    QLineEdit* callsign_;
};

// Page 3: the editor and the work directory.
class ProgramsPage : public WizardPage {
public:
    ProgramsPage(MainWindowParts& parts, DirectoryPicker& picker, QWidget* parent)
        : WizardPage(3, Place::NotLast, parent) {
        addHelp(QString::fromUtf8(kHelp[2]));
        auto* grid = new QGridLayout;
        editor_ = lineEdit("Edit6", this);
        editor_->setText(fromPath(defaultEditorPath(parts.state.executableDir)));
        QPushButton* pickEditor =
            pickerButton(this, "SpeedButton5", PickerKind::File, QStringLiteral("テキストエディタを選ぶ"));
        workDir_ = lineEdit("Edit7", this);
        workDir_->setText(fromPath(defaultWorkDir()));
        QPushButton* pickWorkDir =
            pickerButton(this, "SpeedButton6", PickerKind::Directory, QStringLiteral("作業用ディレクトリを選ぶ"));
        QLabel* editorLabel = plainLabel(QStringLiteral("テキストエディタ:"), this);
        editorLabel->setBuddy(editor_);
        QLabel* workLabel = plainLabel(QStringLiteral("作業用ディレクトリ:"), this);
        workLabel->setBuddy(workDir_);
        grid->addWidget(editorLabel, 0, 0);
        grid->addWidget(editor_, 0, 1);
        grid->addWidget(pickEditor, 0, 2);
        grid->addWidget(workLabel, 1, 0);
        grid->addWidget(workDir_, 1, 1);
        grid->addWidget(pickWorkDir, 1, 2);
        box()->addLayout(grid);
        setFirstField(editor_);
        addNavigation(Fields::AtTop);

        connect(pickEditor, &QPushButton::clicked, this, [this, &parts] {
            if (std::optional<QString> program = pickEditorProgram(parts.prompter, window(), editor_->text()))
                editor_->setText(*program);
        });
        connect(pickWorkDir, &QPushButton::clicked, this,
                [this, &parts, &picker] { pickDirectory(parts, picker, workDir_); });
    }
    QLineEdit* editor() const { return editor_; }
    QLineEdit* workDir() const { return workDir_; }

private:
    QLineEdit* editor_;
    QLineEdit* workDir_;
};

// Pages 4 and 5: a directory with its button.
class DirectoryPage : public WizardPage {
public:
    struct Names {
        int number;
        const char* field;
        const char* button;
        const char* fieldName;   // what a screen reader calls the field
        const char* buttonName;  // and the button
    };
    DirectoryPage(const Names& names, MainWindowParts& parts, DirectoryPicker& picker, QWidget* parent)
        : WizardPage(names.number, Place::NotLast, parent) {
        addHelp(QString::fromUtf8(kHelp[names.number - 1]));
        auto* row = new QHBoxLayout;
        directory_ = lineEdit(names.field, this);
        QPushButton* pick =
            pickerButton(this, names.button, PickerKind::Directory, QString::fromUtf8(names.buttonName));
        labelField(directory_, QString::fromUtf8(names.fieldName));
        row->addWidget(directory_);
        row->addWidget(pick);
        box()->addLayout(row);
        setFirstField(directory_);
        addNavigation(Fields::AtTop);
        connect(pick, &QPushButton::clicked, this,
                [this, &parts, &picker] { pickDirectory(parts, picker, directory_); });
    }
    QLineEdit* directory() const { return directory_; }

private:
    QLineEdit* directory_;
};

// Page 6: the room list.
class RoomListPage : public WizardPage {
public:
    RoomListPage(MainWindowParts& parts, QWidget* parent) : WizardPage(6, Place::NotLast, parent) {
        addHelp(QString::fromUtf8(kHelp[5]));
        rooms_ = new QPlainTextEdit(this);
        rooms_->setObjectName(QStringLiteral("Memo12"));
        rooms_->setLineWrapMode(QPlainTextEdit::NoWrap);
        rooms_->setFont(programFont(QStringLiteral("Terminal"), 10));
        // Room entries hold no tabs; Tab goes on to the next control instead of being typed.
        rooms_->setTabChangesFocus(true);
        labelField(rooms_, QStringLiteral("ルームリスト"));
        QStringList rooms;
        for (const Bytes& room : defaultRoomList()) rooms << toQt(room);
        rooms_->setPlainText(rooms.join(u'\n'));
        QPushButton* fromFile = namedButton(this, QStringLiteral("Button24"), QStringLiteral("ファイルから読み込む"));
        box()->addWidget(rooms_, 1);
        box()->addWidget(fromFile, 0, Qt::AlignLeft);
        setFirstField(rooms_);
        addNavigation(Fields::FillThePage);

        connect(fromFile, &QPushButton::clicked, this, [this, &parts] {
            if (std::optional<Lines> lines =
                    pickRoomListFile(parts.prompter, window(), QStringLiteral("ルーム定義ファイル|*.rom;*.ROM"),
                                     QStringLiteral("*.rom"), fromPath(parts.state.programDir))) {
                setMemoLines(rooms_, *lines);
            }
        });
    }
    QPlainTextEdit* rooms() const { return rooms_; }

private:
    QPlainTextEdit* rooms_;
};

// Page 7: the way to the TNC: a serial port, or an AGW server (a software TNC) by host and port.
class CallRoutePage : public WizardPage {
public:
    explicit CallRoutePage(QWidget* parent) : WizardPage(7, Place::NotLast, parent) {
        addHelp(QString::fromUtf8(kHelp[6]));
        serial_ = new QRadioButton(QStringLiteral("シリアルポートのTNC"), this);
        serial_->setObjectName(QStringLiteral("LinkSerial"));
        serial_->setChecked(true);
        // Any serial device can be named, so the port field offers the devices present and
        // takes typing as well.
        portList_ = new QComboBox(this);
        portList_->setObjectName(QStringLiteral("ComPortList"));
        portList_->setEditable(true);
        portList_->setInsertPolicy(QComboBox::NoInsert);
        portList_->lineEdit()->setObjectName(QStringLiteral("ComPort"));
        portList_->setMinimumWidth(260);
        agw_ = new QRadioButton(QStringLiteral("AGWサーバー (ソフトウェアTNC)"), this);
        agw_->setObjectName(QStringLiteral("LinkAgw"));
        host_ = lineEdit("AgwHost", this);
        host_->setFixedWidth(200);
        port_ = new QSpinBox(this);
        port_->setObjectName(QStringLiteral("AgwPort"));
        port_->setRange(1, 65535);
        port_->setFixedWidth(120);

        auto* grid = new QGridLayout;
        grid->addWidget(serial_, 0, 0, 1, 2);
        grid->addWidget(agw_, 2, 0, 1, 2);
        const struct {
            int row;
            const char* label;
            QWidget* field;
            const char* accessibleName;
        } rows[] = {
            {1, "ポート(&P):", portList_, "TNCのシリアルポート"},
            {3, "ホスト(&H):", host_, "AGWサーバーのホスト"},
            {4, "ポート番号(&N):", port_, "AGWサーバーのポート番号"},
        };
        for (const auto& r : rows) {
            QLabel* label = plainLabel(QString::fromUtf8(r.label), this);
            label->setBuddy(r.field);
            nameForScreenReaders(r.field, QString::fromUtf8(r.accessibleName));
            // The fields stand under their route's button.
            grid->addWidget(label, r.row, 0, Qt::AlignRight);
            grid->addWidget(r.field, r.row, 1, Qt::AlignLeft);
        }
        grid->setColumnMinimumWidth(0, 120);
        box()->addLayout(grid);
        addNavigation(Fields::AtTop);
        connect(serial_, &QRadioButton::toggled, this, &CallRoutePage::enableChosenRoute);
        enableChosenRoute();
    }

    // Shows what the settings file holds, or the readers' defaults without one.
    void show(const CallSettings& call) {
        {
            // The devices present are offered; the line then shows the stored port, not the first.
            const QSignalBlocker quiet(portList_);
            portList_->clear();
            for (const std::string& device : presentSerialDevices("/dev")) portList_->addItem(fromPath(device));
            portList_->setCurrentIndex(-1);
        }
        setFieldBytes(portList_->lineEdit(), call.portName);
        (isAgwLink(call.link) ? agw_ : serial_)->setChecked(true);
        setFieldBytes(host_, call.agwHost);
        port_->setValue(call.agwPort);
    }
    bool agwChosen() const { return agw_->isChecked(); }
    QLineEdit* serialPort() const { return portList_->lineEdit(); }
    QLineEdit* host() const { return host_; }
    int port() const { return port_->value(); }

private:
    void enableChosenRoute() {
        const bool serial = serial_->isChecked();
        portList_->setEnabled(serial);
        host_->setEnabled(!serial);
        port_->setEnabled(!serial);
        // The keyboard starts on the route chosen.
        setFirstField(serial ? serial_ : agw_);
    }

    QRadioButton* serial_;
    QRadioButton* agw_;
    QComboBox* portList_;
    QLineEdit* host_;
    QSpinBox* port_;
};

// Page 8: the summary of what "[完了]" writes.
class SummaryPage : public WizardPage {
public:
    explicit SummaryPage(QWidget* parent) : WizardPage(8, Place::Last, parent) {
        QLabel* done = helpLabel(QStringLiteral("以上でログビュワーの設定が完了しました。"), this);
        done->setObjectName(QStringLiteral("Label1"));
        QLabel* check = helpLabel(QStringLiteral("　全ての設定を確認したら、右下の完了を押して下さい。"
                                                 "設定に問題があるようならば、戻るを押して設定し直して下さい。"),
                                  this);
        check->setObjectName(QStringLiteral("Label2"));
        summary_ = new QPlainTextEdit(this);
        summary_->setObjectName(QStringLiteral("AllSetting"));
        summary_->setReadOnly(true);
        summary_->setLineWrapMode(QPlainTextEdit::NoWrap);
        summary_->setFont(programFont(QStringLiteral("Terminal"), 10));
        summary_->setAccessibleName(QStringLiteral("設定の一覧"));
        check->setBuddy(summary_);
        box()->addWidget(done);
        box()->addWidget(check);
        box()->addWidget(summary_, 1);
        setFirstField(summary_);
        addNavigation(Fields::FillThePage);
    }

    void showSummary(const QStringList& lines) {
        // Built afresh each time, so going back and forth shows one summary, not a pile of them.
        summary_->clear();
        for (const QString& line : lines) summary_->appendPlainText(line);
        summary_->moveCursor(QTextCursor::Start);
    }

private:
    QPlainTextEdit* summary_;
};

SetupWizard::SetupWizard(MainWindowParts& parts, DirectoryPicker& directoryPicker, QWidget* parent)
    : QDialog(parent), parts_(parts) {
    setUpFixedDialog(this, QStringLiteral("Form9"), QStringLiteral("ミルカログビュワーのセットアップウィザード"));

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Notebook1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    setFixedSize(520, 380);

    addPage(new WelcomePage(pages_));
    addPage(callsignPage_ = new CallsignPage(pages_));
    addPage(programsPage_ = new ProgramsPage(parts_, directoryPicker, pages_));
    addPage(logDirPage_ = new DirectoryPage(
                {4, "Edit8", "SpeedButton7", "ログファイルのディレクトリ", "ログファイルのディレクトリを選ぶ"}, parts_,
                directoryPicker, pages_));
    addPage(uploadDirPage_ = new DirectoryPage({5, "Edit9", "SpeedButton8", "アップロードファイルのディレクトリ",
                                                "アップロードファイルのディレクトリを選ぶ"},
                                               parts_, directoryPicker, pages_));
    addPage(roomListPage_ = new RoomListPage(parts_, pages_));
    addPage(callRoutePage_ = new CallRoutePage(pages_));
    addPage(summaryPage_ = new SummaryPage(pages_));

    connect(pages_, &QStackedWidget::currentChanged, this, &SetupWizard::showPage);
    showPage(0);
}

void SetupWizard::addPage(WizardPage* page) {
    pages_->addWidget(page);
    pageList_.push_back(page);
    if (page->backButton()) connect(page->backButton(), &QPushButton::clicked, this, &SetupWizard::goBack);
    connect(page->forwardButton(), &QPushButton::clicked, this,
            page->isLast() ? &SetupWizard::finish : &SetupWizard::goForward);
}

void SetupWizard::runOnFirstStart() {
    const std::string flag = parts_.state.firstRunFlagPath();
    if (!existsNoCase(flag)) return;
    // The flag goes however the wizard ends, so it runs once per flag file; a flag that cannot
    // be deleted simply brings the wizard back at the next start.
    struct RemoveFlag {
        const std::string& path;
        ~RemoveFlag() { removeNoCase(path); }
    } removeFlag{flag};
    // The way to the TNC starts as the settings file has it, or with the readers' defaults.
    callRoutePage_->show(
        SettingsFile(parts_.state.settingsPath(), parts_.state.executableDir).read(Reader::SettingsDialog).call);
    pages_->setCurrentIndex(0);
    showPage(0);
    setResult(QDialog::Rejected);
    parts_.prompter.runDialog(*this);
}

void SetupWizard::showPage(int index) {
    if (index >= 0 && index < static_cast<int>(pageList_.size())) pageList_[index]->enter();
}

bool SetupWizard::callsignGiven() {
    if (!callsignPage_->callsign()->text().trimmed().isEmpty()) return true;
    // Mail to the user is told apart by the callsign, so the wizard does not go on without one.
    parts_.prompter.tell(this, windowTitle(), kNoCallsignMessage);
    pages_->setCurrentWidget(callsignPage_);
    callsignPage_->enter();
    return false;
}

void SetupWizard::goForward() {
    const int index = pages_->currentIndex();
    if (index + 1 >= pages_->count()) return;
    if (pageList_[index] == callsignPage_ && !callsignGiven()) return;
    if (pageList_[index + 1] == summaryPage_) buildSummary();
    pages_->setCurrentIndex(index + 1);
}

void SetupWizard::goBack() {
    const int index = pages_->currentIndex();
    if (index > 0) pages_->setCurrentIndex(index - 1);
}

void SetupWizard::buildSummary() {
    const QString indent(16, u' ');
    QStringList lines{
        QStringLiteral("コールサイン: ") + callsignPage_->callsign()->text(),
        QStringLiteral("テキストエディタ: ") + programsPage_->editor()->text(),
        QStringLiteral("作業用ディレクトリ: ") + programsPage_->workDir()->text(),
        QStringLiteral("起動時に読み込むログがあるディレクトリ:"),
        indent + logDirPage_->directory()->text(),
        QStringLiteral("アップロードファイルがあるディレクトリ:"),
        indent + uploadDirPage_->directory()->text(),
        QStringLiteral("●ルームリスト"),
    };
    lines << roomListPage_->rooms()->toPlainText().split(u'\n');
    lines << QStringLiteral("●TNCへの接続");
    if (callRoutePage_->agwChosen()) {
        lines << QStringLiteral("AGWサーバー: ") + callRoutePage_->host()->text() + u':' +
                     QString::number(callRoutePage_->port());
    } else {
        lines << QStringLiteral("シリアルポートのTNC: ") + callRoutePage_->serialPort()->text();
    }
    summaryPage_->showSummary(lines);
}

void SetupWizard::finish() {
    if (!callsignGiven()) return;
    struct Field {
        const QLineEdit* edit;
        const char* name;
        SettingKey into;
    };
    const Field fields[] = {
        {callsignPage_->callsign(), "コールサイン", SettingKey::CallSign},
        {programsPage_->editor(), "テキストエディタ", SettingKey::EditorPath},
        {programsPage_->workDir(), "作業用ディレクトリ", SettingKey::TmpDir},
        {logDirPage_->directory(), "ログがあるディレクトリ", SettingKey::LogPath},
        {uploadDirPage_->directory(), "アップロードファイルがあるディレクトリ", SettingKey::UpFile},
        {callRoutePage_->serialPort(), "TNCのシリアルポート", SettingKey::CommPort},
        {callRoutePage_->host(), "AGWサーバーのホスト", SettingKey::AgwHost},
    };
    // A fresh file gives every key the wizard does not set its readers' default, never an empty
    // or zero value: read without a settings file, these are the defaults. (A file that is there
    // keeps those keys, and only the wizard's own are written into it.)
    Settings fresh = SettingsFile(parts_.state.settingsPath(), parts_.state.executableDir).read(Reader::SettingsDialog);
    QString bad;
    for (const Field& f : fields) {
        std::optional<Bytes> bytes = fieldBytes(f.edit, &bad);
        if (!bytes) {
            parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QString::fromUtf8(f.name), bad));
            return;
        }
        textSetting(fresh, f.into) = *bytes;
    }
    fresh.call.link = linkSetting(callRoutePage_->agwChosen());
    fresh.call.agwPort = callRoutePage_->port();
    std::optional<Lines> rooms = memoLines(roomListPage_->rooms(), &bad);
    if (!rooms) {
        parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("ルームリスト"), bad));
        return;
    }
    // What a first run starts with besides the answers: the toolbar shown, no log read at start,
    // each article read kept in the past-log archive.
    fresh.inyou = ">";
    fresh.sign = "de " + fresh.callSign;
    fresh.saveToFile = true;
    fresh.loadLog = false;
    fresh.loadPastLog = false;
    fresh.toolBar = true;
    fresh.logName = "rbbs";
    fresh.fontName = "Terminal";
    fresh.fontSize = 10;
    // The room list first; the old settings file stays as it was until its own write.
    try {
        writeLinesAtomic(resolveNoCase(parts_.state.programDir + "RoomList.txt"), *rooms);
        writeSettings(fresh);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
        return;
    }
    accept();
}

void SetupWizard::writeSettings(const Settings& values) const {
    const std::string path = parts_.state.settingsPath();
    if (!existsNoCase(path)) {
        writeLinesAtomic(resolveNoCase(path), freshSettingsFile(values, kFreshSections));
        return;
    }
    // An existing file keeps everything the wizard does not ask about, the rest of the call's
    // [Comm] section above all: only the wizard's own keys are set, each where it stands.
    SettingsFile(path, parts_.state.executableDir).write(values, kWizardKeys);
}

}  // namespace mirview
