#include "ui/settings/SettingsDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/settings/ProfileFile.h"
#include "core/settings/SideFiles.h"
#include "ui/common/FieldText.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/settings/DirectoryPicker.h"

namespace mirview {

namespace {

constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200};  // BaudTrack positions 1 to 5
constexpr int kComPositions = 4;

const QString kMissingRoomList = QStringLiteral("ルームリストが開けません");
const QString kDirectoryHint = QStringLiteral("最後に'/'をつける");

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

Bytes sjisOf(const QString& text) { return toSjis(text).value_or(Bytes()); }

}  // namespace

SettingsDialog::SettingsDialog(MainWindowParts& parts, DirectoryPicker& dirSel, QWidget* parent)
    : QDialog(parent), parts_(parts), dirSel_(dirSel) {
    setObjectName(QStringLiteral("SetUp"));
    setWindowTitle(QStringLiteral("設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    const QString pageNames[] = {QStringLiteral("設定１"), QStringLiteral("設定２"), QStringLiteral("ルーム設定"),
                                 QStringLiteral("通信設定")};
    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget(TabbedNotebook1);
        pages[i]->setObjectName(QStringLiteral("Page%1").arg(i + 1));
        TabbedNotebook1->addTab(pages[i], pageNames[i]);
    }
    buildPage1(pages[0]);
    buildPage2(pages[1]);
    buildPage3(pages[2]);
    buildPage4(pages[3]);

    OkButton = new QPushButton(QStringLiteral("完了"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取り消し"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &SettingsDialog::okClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* SettingsDialog::addEdit(const char* name, int maxLength, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    if (!hint.isEmpty()) edit->setToolTip(hint);
    return edit;
}

void SettingsDialog::buildPage1(QWidget* page) {
    auto* grid = new QGridLayout(page);
    // The buttons show a picture only; a screen reader says what each one picks.
    auto button = [&](const char* name, QStyle::StandardPixmap icon, const char* accessibleName) {
        auto* b = new QPushButton(page);
        b->setObjectName(QString::fromUtf8(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAccessibleName(QString::fromUtf8(accessibleName));
        b->setAccessibleDescription(icon == QStyle::SP_FileIcon ? QStringLiteral("ファイルを選ぶ")
                                                                : QStringLiteral("Directory選択を開く"));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        return b;
    };
    CallSign = addEdit("CallSign", 6);
    CallSign->setFixedWidth(90);
    Inyou = addEdit("Inyou", 0, QStringLiteral("ｱｰﾃｨｸﾙを引用する時に使う記号"));
    Inyou->setFixedWidth(90);
    Sign = addEdit("Sign", 0, QStringLiteral("ｱｰﾃｨｸﾙの最後に付加するサイン"));
    EditorPath = addEdit("EditorPath");
    SpeedButton4 = button("SpeedButton4", QStyle::SP_FileIcon, "エディタを選ぶ");
    tmpdir = addEdit("tmpdir", 0, kDirectoryHint);
    SpeedButton3 = button("SpeedButton3", QStyle::SP_DirOpenIcon, "作業用のﾃﾞｨﾚｸﾄﾘを選ぶ");
    logpath = addEdit("logpath", 0, kDirectoryHint);
    SpeedButton2 = button("SpeedButton2", QStyle::SP_DirOpenIcon, "ﾛｸﾞﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘを選ぶ");
    Upload = addEdit("Upload", 0, kDirectoryHint);
    SpeedButton1 = button("SpeedButton1", QStyle::SP_DirOpenIcon, "ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘを選ぶ");
    logname = addEdit("logname", 4, QStringLiteral("四文字以内の識別子を入力"));
    logname->setFixedWidth(90);
    Edit2 = addEdit("Edit2");
    Edit2->setReadOnly(true);
    Edit2->setFixedWidth(140);
    for (QLineEdit* path : {Sign, EditorPath, tmpdir, logpath, Upload}) path->setMinimumWidth(300);

    struct Row {
        const char* label;
        QLineEdit* edit;
        QPushButton* button;
    };
    const Row rows[] = {
        {"ｺｰﾙｻｲﾝ:", CallSign, nullptr},
        {"引用符:", Inyou, nullptr},
        {"サイン:", Sign, nullptr},
        {"ｴﾃﾞｨﾀのﾌﾙﾊﾟｽ名:", EditorPath, SpeedButton4},
        {"作業用のﾃﾞｨﾚｸﾄﾘのﾌﾙﾊﾟｽ:", tmpdir, SpeedButton3},
        {"ﾛｸﾞﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘ", logpath, SpeedButton2},
        {"ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘ", Upload, SpeedButton1},
        {"ログファイル名:", logname, nullptr},
        {"実際のﾌｧｲﾙ名:", Edit2, nullptr},
    };
    int row = 0;
    for (const Row& r : rows) {
        QLabel* label = plainLabel(QString::fromUtf8(r.label), page);
        label->setBuddy(r.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1, Qt::AlignLeft);
        if (r.button) grid->addWidget(r.button, row, 2);
        ++row;
    }
    grid->setRowStretch(row, 1);

    connect(SpeedButton1, &QPushButton::clicked, this, &SettingsDialog::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &SettingsDialog::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &SettingsDialog::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &SettingsDialog::SpeedButton4Click);
    connect(logname, &QLineEdit::textChanged, this, &SettingsDialog::lognameChange);
}

void SettingsDialog::buildPage2(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* startup = new QGroupBox(page);
    startup->setObjectName(QStringLiteral("GroupBox1"));
    auto* startupLayout = new QVBoxLayout(startup);
    auto check = [](const char* name, const char* caption, QWidget* parent) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
        box->setObjectName(QString::fromUtf8(name));
        return box;
    };
    CheckBox1 = check("CheckBox1", "起動時に過去のログを読み出す", startup);
    CheckBox2 = check("CheckBox2", "起動時に当日のログを読み出す", startup);
    CheckBox3 = check("CheckBox3", "読み込んだログをファイルに保存", startup);
    startupLayout->addWidget(CheckBox1);
    startupLayout->addWidget(CheckBox2);
    startupLayout->addWidget(CheckBox3);
    auto* toolbar = new QGroupBox(page);
    toolbar->setObjectName(QStringLiteral("GroupBox2"));
    auto* toolbarLayout = new QVBoxLayout(toolbar);
    CheckBox4 = check("CheckBox4", "ツールバーを表示する", toolbar);
    toolbarLayout->addWidget(CheckBox4);
    layout->addWidget(startup);
    layout->addWidget(toolbar);
    layout->addStretch(1);
}

void SettingsDialog::buildPage3(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    const QFont fixed = programFont(QStringLiteral("Terminal"), 10);
    Edit1 = addEdit("Edit1");
    Edit1->setReadOnly(true);
    Edit1->setFont(fixed);
    Edit1->setText(QStringLiteral("   [MAIL]     : あなた宛のE-Mail が届きます."));
    // The page's two fields have no label of their own.
    Edit1->setAccessibleName(QStringLiteral("メールの項目"));
    RoomList = new QPlainTextEdit(page);
    RoomList->setObjectName(QStringLiteral("RoomList"));
    RoomList->setFont(fixed);
    RoomList->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room names are typed in the board's own letters; the input method stays off here.
    RoomList->setAttribute(Qt::WA_InputMethodEnabled, false);
    RoomList->setAccessibleName(QStringLiteral("ルームリスト"));
    // Room entries hold no tabs; Tab goes on to the next control instead of being typed.
    RoomList->setTabChangesFocus(true);
    Button1 = new QPushButton(QStringLiteral("FromFile"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(Button1);
    layout->addWidget(Edit1);
    layout->addWidget(RoomList, 1);
    layout->addLayout(buttonRow);
    connect(Button1, &QPushButton::clicked, this, &SettingsDialog::Button1Click);
}

void SettingsDialog::buildPage4(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("通信パラメータの設定"), page);
    group->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(group);
    auto slider = [group](const char* name, int positions) {
        auto* s = new QSlider(Qt::Horizontal, group);
        s->setObjectName(QString::fromUtf8(name));
        s->setRange(1, positions);
        s->setPageStep(1);
        s->setTickInterval(1);
        s->setTickPosition(QSlider::TicksBelow);
        s->setFixedWidth(160);
        return s;
    };

    Baudrate = addEdit("Baudrate");
    Baudrate->setReadOnly(true);
    Baudrate->setFixedWidth(90);
    Baudrate->setText(QStringLiteral("9600"));
    BaudTrack = slider("BaudTrack", 5);
    BaudTrack->setValue(5);
    // Any serial device can be named here, so the port field takes typing as well as the slider.
    ComPort = addEdit("ComPort");
    ComPort->setFixedWidth(130);
    ComPort->setText(QStringLiteral("COM1"));
    ComTrack = slider("ComTrack", kComPositions);
    ComTrack->setValue(1);
    RbbsCall = addEdit("RbbsCall", 9);
    AllRead = addEdit("AllRead");
    AllRead->setText(QStringLiteral("RN0"));
    N1 = addEdit("N1");
    N1->setText(QStringLiteral("N1"));
    quit = addEdit("quit");
    quit->setText(QStringLiteral("B"));
    waitst = addEdit("waitst");
    waitst->setText(QStringLiteral("SALON>"));
    // Speed and port are shown without labels; a screen reader names them as the call lists them.
    Baudrate->setAccessibleName(QStringLiteral("通信速度"));
    BaudTrack->setAccessibleName(QStringLiteral("通信速度の選択"));
    ComPort->setAccessibleName(QStringLiteral("COMMポート"));
    ComTrack->setAccessibleName(QStringLiteral("COMMポートの選択"));

    auto* baudRow = new QHBoxLayout;
    baudRow->addWidget(Baudrate);
    baudRow->addWidget(plainLabel(QStringLiteral("bps"), group));
    baudRow->addStretch(1);
    grid->addLayout(baudRow, 0, 0);
    grid->addWidget(BaudTrack, 0, 1);
    grid->addWidget(ComPort, 1, 0, Qt::AlignLeft);
    grid->addWidget(ComTrack, 1, 1);
    struct Row {
        const char* label;
        QLineEdit* edit;
    };
    const Row rows[] = {
        {"RBBSｺｰﾙｻｲﾝ", RbbsCall}, {"全読み出しコマンド", AllRead}, {"最新表示コマンド", N1},
        {"終了コマンド", quit},   {"待ち判定文字列", waitst},
    };
    int row = 2;
    for (const Row& r : rows) {
        QLabel* label = plainLabel(QString::fromUtf8(r.label), group);
        label->setBuddy(r.edit);
        r.edit->setFixedWidth(160);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }
    layout->addWidget(group);
    layout->addStretch(1);

    connect(BaudTrack, &QSlider::valueChanged, this, &SettingsDialog::BaudTrackChange);
    connect(ComTrack, &QSlider::valueChanged, this, &SettingsDialog::ComTrackChange);
}

void SettingsDialog::loadIdentityAndPaths() {
    const ProfileFile settings(parts_.state.settingsPath());
    setFieldBytes(CallSign, settings.readString("Data", "CallSign", "******"));
    setFieldBytes(Inyou, settings.readString("Data", "Inyou", ">"));
    setFieldBytes(Sign, settings.readString("Data", "Sign", "de ******"));
    setFieldBytes(logname, settings.readString("Dir", "LogName", "Log"));
    setFieldBytes(EditorPath, settings.readString("Dir", "EditorPath",
                                                  settingFromPath(defaultEditorPath(parts_.state.executableDir))));
    setFieldBytes(tmpdir, settings.readString("Dir", "TmpDir", settingFromPath(defaultWorkDir())));
    setFieldBytes(logpath, settings.readString("Dir", "LogPath", ""));
}

void SettingsDialog::loadSwitches() {
    const ProfileFile settings(parts_.state.settingsPath());
    // Each box edits the switch its caption names.
    CheckBox3->setChecked(settings.readBool("Data", "SaveToFile", false));
    CheckBox2->setChecked(settings.readBool("Data", "LoadLog", false));
    CheckBox1->setChecked(settings.readBool("Data", "LoadPastLog", false));
}

void SettingsDialog::loadRoomList() {
    if (std::optional<Lines> rooms = readListFile(parts_.state.roomListPath())) {
        setMemoLines(RoomList, *rooms);
    } else {
        setMemoLines(RoomList, Lines{sjisOf(kMissingRoomList)});
    }
}

void SettingsDialog::FormCreate() {
    loadIdentityAndPaths();
    loadSwitches();
    loadRoomList();
}

void SettingsDialog::openSettings() {
    loadIdentityAndPaths();
    const ProfileFile settings(parts_.state.settingsPath());
    setFieldBytes(Upload, settings.readString("Dir", "UpFile", ""));
    setFieldBytes(quit, settings.readString("Comm", "QuitRBBS", "B"));

    const int baud = settings.readInteger("Comm", "BaudRate", 19200);
    for (int i = 0; i < 5; ++i) {
        if (kBaudRates[i] != baud) continue;
        Baudrate->setText(QString::number(baud));
        const QSignalBlocker quiet(BaudTrack);
        BaudTrack->setValue(i + 1);
    }

    const Bytes port = settings.readString("Comm", "CommPort", "COM1");
    setFieldBytes(ComPort, port);
    int position = ComTrack->value();
    if (port.size() >= 4 && port[3] >= '0' && port[3] <= '9') {
        position = std::clamp(port[3] - '0', 1, kComPositions);
    } else {
        // A device path names no COM number: the slider goes to the end nearer where it stands.
        position = position - 1 <= kComPositions - position ? 1 : kComPositions;
    }
    {
        const QSignalBlocker quiet(ComTrack);
        ComTrack->setValue(position);
    }

    setFieldBytes(RbbsCall, settings.readString("Comm", "RbbsCall", "QQ0RBS"));
    setFieldBytes(AllRead, settings.readString("Comm", "AllReadCommand", "RN0"));
    setFieldBytes(waitst, settings.readString("Comm", "WaitForString", "SALON>"));
    setFieldBytes(N1, settings.readString("Comm", "NewReadString", "N1"));

    loadSwitches();
    CheckBox4->setChecked(parts_.toolbarShown());
    loadRoomList();

    // Cancelling puts back what the fields hold now, so cancelled typing never becomes live.
    const std::vector<Snapshot> opened = snapshot();
    TabbedNotebook1->setCurrentIndex(0);
    CallSign->setFocus();
    setResult(QDialog::Rejected);
    if (parts_.prompter.runDialog(*this) == QDialog::Accepted) {
        if (std::optional<Entered> values = collect()) {
            save(*values);
            return;
        }
    }
    restore(opened);
}

void SettingsDialog::okClick() {
    if (collect()) accept();
}

std::optional<SettingsDialog::Entered> SettingsDialog::collect() {
    Entered v;
    struct Field {
        const QLineEdit* edit;
        const char* name;
        Bytes* into;
    };
    const Field fields[] = {
        {CallSign, "ｺｰﾙｻｲﾝ", &v.callSign},
        {Inyou, "引用符", &v.inyou},
        {Sign, "サイン", &v.sign},
        {logname, "ログファイル名", &v.logName},
        {EditorPath, "ｴﾃﾞｨﾀのﾌﾙﾊﾟｽ名", &v.editorPath},
        {tmpdir, "作業用のﾃﾞｨﾚｸﾄﾘのﾌﾙﾊﾟｽ", &v.tmpDir},
        {logpath, "ﾛｸﾞﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘ", &v.logPath},
        {Upload, "ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘ", &v.upFile},
        {ComPort, "ポート", &v.commPort},
        {RbbsCall, "RBBSｺｰﾙｻｲﾝ", &v.rbbsCall},
        {AllRead, "全読み出しコマンド", &v.allRead},
        {waitst, "待ち判定文字列", &v.waitst},
        {N1, "最新表示コマンド", &v.n1},
        {quit, "終了コマンド", &v.quit},
    };
    QString bad;
    for (const Field& f : fields) {
        std::optional<Bytes> bytes = fieldBytes(f.edit, &bad);
        if (!bytes) {
            parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QString::fromUtf8(f.name), bad));
            return std::nullopt;
        }
        *f.into = *bytes;
    }
    std::optional<Lines> rooms = memoLines(RoomList, &bad);
    if (!rooms) {
        parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("ルームリスト"), bad));
        return std::nullopt;
    }
    v.rooms = std::move(*rooms);
    v.baudRate = Baudrate->text().toInt();
    return v;
}

void SettingsDialog::save(const Entered& v) {
    ProgramState& state = parts_.state;
    const ProfileFile settings(state.settingsPath());
    try {
        settings.writeString("Data", "CallSign", v.callSign);
        settings.writeString("Data", "Inyou", v.inyou);
        settings.writeString("Data", "Sign", v.sign);
        settings.writeString("Dir", "LogName", v.logName);
        settings.writeString("Dir", "EditorPath", v.editorPath);
        settings.writeString("Dir", "TmpDir", v.tmpDir);
        settings.writeString("Dir", "LogPath", v.logPath);
        settings.writeString("Dir", "UpFile", v.upFile);
        settings.writeBool("Data", "SaveToFile", CheckBox3->isChecked());
        settings.writeBool("Data", "LoadLog", CheckBox2->isChecked());
        settings.writeBool("Data", "LoadPastLog", CheckBox1->isChecked());
        settings.writeInteger("Comm", "BaudRate", v.baudRate);
        settings.writeString("Comm", "CommPort", v.commPort);
        settings.writeString("Comm", "RbbsCall", v.rbbsCall);
        settings.writeString("Comm", "AllReadCommand", v.allRead);
        settings.writeString("Comm", "WaitForString", v.waitst);
        settings.writeString("Comm", "NewReadString", v.n1);
        settings.writeString("Comm", "QuitRBBS", v.quit);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
        return;
    }
    state.saveToFile = CheckBox3->isChecked();
    state.loadLog = CheckBox2->isChecked();
    state.loadPastLog = CheckBox1->isChecked();
    try {
        writeLinesAtomic(resolveNoCase(state.roomListPath()), v.rooms);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
        return;
    }
    state.userCall = v.callSign;
    const bool shown = CheckBox4->isChecked();
    parts_.showToolbar(shown);
    try {
        settings.writeBool("Data", "ToolBar", shown);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
    }
}

std::vector<SettingsDialog::Snapshot> SettingsDialog::snapshot() const {
    std::vector<Snapshot> saved;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        saved.push_back(
            {edit, edit->text(), edit->property(kLoadedBytesProperty), edit->property(kLoadedTextProperty)});
    }
    saved.push_back({RoomList, RoomList->toPlainText(), RoomList->property(kLoadedBytesProperty),
                     RoomList->property(kLoadedTextProperty)});
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        saved.push_back({box, QString(), box->isChecked(), QVariant()});
    for (QSlider* slider : {BaudTrack, ComTrack}) saved.push_back({slider, QString(), slider->value(), QVariant()});
    return saved;
}

void SettingsDialog::restore(const std::vector<Snapshot>& saved) {
    for (const Snapshot& s : saved) {
        if (auto* edit = qobject_cast<QLineEdit*>(s.field)) {
            edit->setText(s.text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(s.field)) {
            memo->setPlainText(s.text);
        } else if (auto* box = qobject_cast<QCheckBox*>(s.field)) {
            box->setChecked(s.loadedBytes.toBool());
            continue;
        } else if (auto* slider = qobject_cast<QSlider*>(s.field)) {
            const QSignalBlocker quiet(slider);
            slider->setValue(s.loadedBytes.toInt());
            continue;
        }
        s.field->setProperty(kLoadedBytesProperty, s.loadedBytes);
        s.field->setProperty(kLoadedTextProperty, s.loadedText);
    }
}

void SettingsDialog::pickDirectory(QLineEdit* field) {
    if (parts_.prompter.runDialog(dirSel_) == QDialog::Accepted) field->setText(dirSel_.directory());
    // Directory settings are joined straight to file names, so they end with the separator.
    if (!field->text().endsWith(u'/')) field->setText(field->text() + u'/');
}

void SettingsDialog::SpeedButton1Click() { pickDirectory(Upload); }
void SettingsDialog::SpeedButton2Click() { pickDirectory(logpath); }
void SettingsDialog::SpeedButton3Click() { pickDirectory(tmpdir); }

void SettingsDialog::SpeedButton4Click() {
    // Programs here carry no extension, so every file is offered.
    FileChoice choice{QStringLiteral("開く"), QStringLiteral("全てのファイル|*"),
                      QFileInfo(EditorPath->text()).absolutePath(), QString(), true};
    if (std::optional<QString> file = parts_.prompter.chooseOpenFile(this, choice))
        EditorPath->setText(QFileInfo(*file).absoluteFilePath());
}

void SettingsDialog::Button1Click() {
    FileChoice choice{QStringLiteral("開く"), QStringLiteral("ﾙｰﾑ定義ファイル|*.rom;*.ROM|全てのファイル|*"),
                      fromPath(parts_.state.programDir), QString(), true};
    std::optional<QString> file = parts_.prompter.chooseOpenFile(this, choice);
    if (!file) return;
    try {
        const Lines lines = readLinesOrThrow(toPath(*file));
        RoomList->clear();
        setMemoLines(RoomList, lines);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
    }
}

void SettingsDialog::BaudTrackChange(int position) {
    if (position >= 1 && position <= 5) Baudrate->setText(QString::number(kBaudRates[position - 1]));
}

void SettingsDialog::ComTrackChange(int position) {
    ComPort->setText(QStringLiteral("COM") + QString::number(position));
}

void SettingsDialog::lognameChange() { Edit2->setText(logname->text() + QStringLiteral("0820.LOG")); }

Bytes SettingsDialog::editorPath() const { return fieldBytes(EditorPath).value_or(Bytes()); }
Bytes SettingsDialog::tmpDir() const { return fieldBytes(tmpdir).value_or(Bytes()); }
Bytes SettingsDialog::sign() const { return fieldBytes(Sign).value_or(Bytes()); }
Bytes SettingsDialog::inyou() const { return fieldBytes(Inyou).value_or(Bytes()); }

CallFields SettingsDialog::callFields() const {
    return CallFields{fieldBytes(RbbsCall).value_or(Bytes()), fieldBytes(AllRead).value_or(Bytes()),
                      fieldBytes(waitst).value_or(Bytes()),   fieldBytes(N1).value_or(Bytes()),
                      fieldBytes(quit).value_or(Bytes()),     fieldBytes(tmpdir).value_or(Bytes())};
}

void SettingsDialog::setCallFields(const CallFields& fields) {
    setFieldBytes(RbbsCall, fields.rbbsCall);
    setFieldBytes(AllRead, fields.allRead);
    setFieldBytes(waitst, fields.waitst);
    setFieldBytes(N1, fields.n1);
    setFieldBytes(quit, fields.quit);
    setFieldBytes(tmpdir, fields.tmpDir);
}

}  // namespace mirview
