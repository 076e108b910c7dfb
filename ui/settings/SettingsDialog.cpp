#include "ui/settings/SettingsDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/board/BoardLink.h"
#include "core/board/SerialDevices.h"
#include "core/settings/SideFiles.h"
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

constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200};  // the speed slider's positions 1 to 5
constexpr int kComPositions = 4;

const QString kMissingRoomList = QStringLiteral("ルームリストが開けません");
const QString kDirectoryHint = QStringLiteral("最後に'/'をつける");
// A by-id name as a USB serial adapter gives it: the port field shows one whole.
const QString kSampleDevicePath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

Bytes sjisOf(const QString& text) { return toSjis(text).value_or(Bytes()); }

// A label beside its field, each row of a form page.
struct LabelledRow {
    const char* label;
    QLineEdit* edit;
    QPushButton* button = nullptr;
};

constexpr int kLongestWaitSeconds = 86400;

const QString kNoLimitHint = QStringLiteral("0 にすると時間を区切らずに待ちます");
const QString kBadViaMessage = QStringLiteral(
    "デジピーターの指定が正しくありません。\n"
    "経由する局のコールサインを ',' で区切って、七つまで入力して下さい。");

// A field of the later groups with its label as buddy; the label carries the mnemonic, the
// accessible name is what a screen reader says.
struct FieldRow {
    const char* label;
    QWidget* field;
    const char* accessibleName;
};

void addFieldRows(QGridLayout* grid, QWidget* parent, std::initializer_list<FieldRow> rows) {
    int row = grid->rowCount();
    for (const FieldRow& r : rows) {
        QLabel* label = plainLabel(QString::fromUtf8(r.label), parent);
        label->setBuddy(r.field);
        nameForScreenReaders(r.field, QString::fromUtf8(r.accessibleName));
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1, Qt::AlignLeft);
        ++row;
    }
}

QSpinBox* spinBox(const char* objectName, int lowest, int highest, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromUtf8(objectName));
    box->setRange(lowest, highest);
    box->setFixedWidth(120);
    return box;
}

// A wait in seconds where 0 waits without limit.
QSpinBox* waitBox(const char* objectName, QWidget* parent) {
    QSpinBox* box = spinBox(objectName, 0, kLongestWaitSeconds, parent);
    box->setSuffix(QStringLiteral(" 秒"));
    box->setSpecialValueText(QStringLiteral("0 (無制限)"));
    box->setToolTip(kNoLimitHint);
    return box;
}

}  // namespace

SettingsDialog::SettingsDialog(MainWindowParts& parts, DirectoryPicker& directoryPicker, Settings& live,
                               QWidget* parent)
    : QDialog(parent), parts_(parts), directoryPicker_(directoryPicker), live_(live) {
    setUpFixedDialog(this, QStringLiteral("SetUp"), QStringLiteral("設定"));

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("TabbedNotebook1"));
    const struct {
        const char* caption;
        void (SettingsDialog::*build)(QWidget*);
    } pages[] = {
        {"設定１", &SettingsDialog::buildPathsPage},
        {"設定２", &SettingsDialog::buildStartupPage},
        {"ルーム設定", &SettingsDialog::buildRoomsPage},
        {"通信設定", &SettingsDialog::buildCallPage},
    };
    int number = 1;
    for (const auto& p : pages) {
        auto* page = new QWidget(pages_);
        page->setObjectName(QStringLiteral("Page%1").arg(number++));
        pages_->addTab(page, QString::fromUtf8(p.caption));
        (this->*p.build)(page);
    }

    okButton_ = namedButton(this, QStringLiteral("OkButton"), QStringLiteral("完了"), ButtonRole::Default);
    cancelButton_ = namedButton(this, QStringLiteral("CancelButton"), QStringLiteral("取り消し"));
    connect(okButton_, &QPushButton::clicked, this, &SettingsDialog::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttonRow({okButton_, cancelButton_}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    textFields_ = {
        {callsignEdit_, SettingKey::CallSign, "ｺｰﾙｻｲﾝ"},
        {quoteMarkEdit_, SettingKey::Inyou, "引用符"},
        {signatureEdit_, SettingKey::Sign, "サイン"},
        {logNameEdit_, SettingKey::LogName, "ログファイル名"},
        {editorPathEdit_, SettingKey::EditorPath, "ｴﾃﾞｨﾀのﾌﾙﾊﾟｽ名"},
        {workDirEdit_, SettingKey::TmpDir, "作業用のﾃﾞｨﾚｸﾄﾘのﾌﾙﾊﾟｽ"},
        {logDirEdit_, SettingKey::LogPath, "ﾛｸﾞﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘ"},
        {uploadDirEdit_, SettingKey::UpFile, "ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘ"},
        {commPortEdit_, SettingKey::CommPort, "ポート"},
        {boardCallEdit_, SettingKey::RbbsCall, "RBBSｺｰﾙｻｲﾝ"},
        {readNewEdit_, SettingKey::AllReadCommand, "全読み出しコマンド"},
        {promptEdit_, SettingKey::WaitForString, "待ち判定文字列"},
        {listNewEdit_, SettingKey::NewReadString, "最新表示コマンド"},
        {quitEdit_, SettingKey::QuitRbbs, "終了コマンド"},
        {agwHostEdit_, SettingKey::AgwHost, "AGWサーバーのホスト"},
        {viaEdit_, SettingKey::Via, "デジピーター"},
        {connectedNoticeEdit_, SettingKey::ConnectedString, "接続の通知"},
        {disconnectCommandEdit_, SettingKey::DisconnectCommand, "切断コマンド"},
        {tncInitEdit_, SettingKey::TncInit, "TNCの初期設定"},
    };
}

QLineEdit* SettingsDialog::addEdit(const char* objectName, int maxLength, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(objectName));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    if (!hint.isEmpty()) edit->setToolTip(hint);
    return edit;
}

void SettingsDialog::buildPathsPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    callsignEdit_ = addEdit("CallSign", 6);
    callsignEdit_->setFixedWidth(90);
    quoteMarkEdit_ = addEdit("Inyou", 0, QStringLiteral("ｱｰﾃｨｸﾙを引用する時に使う記号"));
    quoteMarkEdit_->setFixedWidth(90);
    signatureEdit_ = addEdit("Sign", 0, QStringLiteral("ｱｰﾃｨｸﾙの最後に付加するサイン"));
    editorPathEdit_ = addEdit("EditorPath");
    pickEditorButton_ = pickerButton(page, "SpeedButton4", PickerKind::File, QStringLiteral("エディタを選ぶ"));
    workDirEdit_ = addEdit("tmpdir", 0, kDirectoryHint);
    pickWorkDirButton_ =
        pickerButton(page, "SpeedButton3", PickerKind::Directory, QStringLiteral("作業用のﾃﾞｨﾚｸﾄﾘを選ぶ"));
    logDirEdit_ = addEdit("logpath", 0, kDirectoryHint);
    pickLogDirButton_ =
        pickerButton(page, "SpeedButton2", PickerKind::Directory, QStringLiteral("ﾛｸﾞﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘを選ぶ"));
    uploadDirEdit_ = addEdit("Upload", 0, kDirectoryHint);
    pickUploadDirButton_ =
        pickerButton(page, "SpeedButton1", PickerKind::Directory, QStringLiteral("ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘを選ぶ"));
    logNameEdit_ = addEdit("logname", 4, QStringLiteral("四文字以内の識別子を入力"));
    logNameEdit_->setFixedWidth(90);
    sampleLogNameEdit_ = addEdit("Edit2");
    sampleLogNameEdit_->setReadOnly(true);
    sampleLogNameEdit_->setFixedWidth(140);
    for (QLineEdit* path : {signatureEdit_, editorPathEdit_, workDirEdit_, logDirEdit_, uploadDirEdit_})
        path->setMinimumWidth(300);

    const LabelledRow rows[] = {
        {"ｺｰﾙｻｲﾝ:", callsignEdit_},
        {"引用符:", quoteMarkEdit_},
        {"サイン:", signatureEdit_},
        {"ｴﾃﾞｨﾀのﾌﾙﾊﾟｽ名:", editorPathEdit_, pickEditorButton_},
        {"作業用のﾃﾞｨﾚｸﾄﾘのﾌﾙﾊﾟｽ:", workDirEdit_, pickWorkDirButton_},
        {"ﾛｸﾞﾌｧｲﾙがあるﾃﾞｨﾚｸﾄﾘ", logDirEdit_, pickLogDirButton_},
        {"ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘ", uploadDirEdit_, pickUploadDirButton_},
        {"ログファイル名:", logNameEdit_},
        {"実際のﾌｧｲﾙ名:", sampleLogNameEdit_},
    };
    int row = 0;
    for (const LabelledRow& r : rows) {
        QLabel* label = plainLabel(QString::fromUtf8(r.label), page);
        label->setBuddy(r.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1, Qt::AlignLeft);
        if (r.button) grid->addWidget(r.button, row, 2);
        ++row;
    }
    grid->setRowStretch(row, 1);

    connect(pickUploadDirButton_, &QPushButton::clicked, this, &SettingsDialog::pickUploadDirectory);
    connect(pickLogDirButton_, &QPushButton::clicked, this, &SettingsDialog::pickLogDirectory);
    connect(pickWorkDirButton_, &QPushButton::clicked, this, &SettingsDialog::pickWorkDirectory);
    connect(pickEditorButton_, &QPushButton::clicked, this, &SettingsDialog::pickEditor);
    connect(logNameEdit_, &QLineEdit::textChanged, this, &SettingsDialog::showSampleLogName);
}

void SettingsDialog::buildStartupPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* startup = new QGroupBox(page);
    startup->setObjectName(QStringLiteral("GroupBox1"));
    auto* startupLayout = new QVBoxLayout(startup);
    auto check = [](const char* name, const char* caption, QWidget* parent) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
        box->setObjectName(QString::fromUtf8(name));
        return box;
    };
    loadPastLogBox_ = check("CheckBox1", "起動時に過去のログを読み出す", startup);
    loadLogBox_ = check("CheckBox2", "起動時に当日のログを読み出す", startup);
    saveToFileBox_ = check("CheckBox3", "読み込んだログをファイルに保存", startup);
    startupLayout->addWidget(loadPastLogBox_);
    startupLayout->addWidget(loadLogBox_);
    startupLayout->addWidget(saveToFileBox_);
    loadCallsBox_ = check("LoadCalls", "起動時に過去のコールの記録を読み込む", startup);
    startupLayout->addWidget(loadCallsBox_);
    auto* toolbar = new QGroupBox(page);
    toolbar->setObjectName(QStringLiteral("GroupBox2"));
    auto* toolbarLayout = new QVBoxLayout(toolbar);
    toolbarBox_ = check("CheckBox4", "ツールバーを表示する", toolbar);
    toolbarLayout->addWidget(toolbarBox_);
    layout->addWidget(startup);
    layout->addWidget(toolbar);
    layout->addStretch(1);
}

void SettingsDialog::buildRoomsPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    const QFont fixed = programFont(QStringLiteral("Terminal"), 10);
    mailNodeLine_ = addEdit("Edit1");
    mailNodeLine_->setReadOnly(true);
    mailNodeLine_->setFont(fixed);
    mailNodeLine_->setText(QStringLiteral("   [MAIL]     : あなた宛のE-Mail が届きます."));
    // The page's two fields have no label of their own.
    mailNodeLine_->setAccessibleName(QStringLiteral("メールの項目"));
    roomListMemo_ = new QPlainTextEdit(page);
    roomListMemo_->setObjectName(QStringLiteral("RoomList"));
    roomListMemo_->setFont(fixed);
    roomListMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room names are typed in the board's own letters; the input method stays off here.
    roomListMemo_->setAttribute(Qt::WA_InputMethodEnabled, false);
    roomListMemo_->setAccessibleName(QStringLiteral("ルームリスト"));
    // Room entries hold no tabs; Tab goes on to the next control instead of being typed.
    roomListMemo_->setTabChangesFocus(true);
    roomsFromFileButton_ = namedButton(page, QStringLiteral("Button1"), QStringLiteral("FromFile"));
    layout->addWidget(mailNodeLine_);
    layout->addWidget(roomListMemo_, 1);
    layout->addLayout(buttonRow({roomsFromFileButton_}));
    connect(roomsFromFileButton_, &QPushButton::clicked, this, &SettingsDialog::loadRoomsFromFile);
}

void SettingsDialog::buildCallPage(QWidget* page) {
    // The original group stands at the top left; the later groups follow it down and then
    // down the right-hand column, which is also the keyboard's order.
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    layout->addLayout(left);
    layout->addLayout(right);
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

    // The first texts, until the first opening loads the file.
    baudRateEdit_ = addEdit("Baudrate");
    baudRateEdit_->setReadOnly(true);
    baudRateEdit_->setFixedWidth(90);
    baudRateEdit_->setText(QStringLiteral("9600"));
    baudRateSlider_ = slider("BaudTrack", 5);
    baudRateSlider_->setValue(5);
    // Any serial device can be named here, so the port field offers the devices present and
    // takes typing as well as the slider. It is wide enough for a stable by-id device name.
    commPortList_ = new QComboBox(group);
    commPortList_->setObjectName(QStringLiteral("ComPortList"));
    commPortList_->setEditable(true);
    commPortList_->setInsertPolicy(QComboBox::NoInsert);
    commPortList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    commPortEdit_ = commPortList_->lineEdit();
    commPortEdit_->setObjectName(QStringLiteral("ComPort"));
    commPortList_->setMinimumWidth(commPortList_->fontMetrics().horizontalAdvance(kSampleDevicePath) + 40);
    offerSerialDevices();
    commPortEdit_->setText(QStringLiteral("COM1"));
    commPortSlider_ = slider("ComTrack", kComPositions);
    commPortSlider_->setValue(1);
    boardCallEdit_ = addEdit("RbbsCall", 9);
    readNewEdit_ = addEdit("AllRead");
    readNewEdit_->setText(QStringLiteral("RN0"));
    listNewEdit_ = addEdit("N1");
    listNewEdit_->setText(QStringLiteral("N1"));
    quitEdit_ = addEdit("quit");
    quitEdit_->setText(QStringLiteral("B"));
    promptEdit_ = addEdit("waitst");
    promptEdit_->setText(QStringLiteral("SALON>"));
    // The speed is shown without a label; a screen reader names it and the sliders.
    baudRateEdit_->setAccessibleName(QStringLiteral("通信速度"));
    baudRateSlider_->setAccessibleName(QStringLiteral("通信速度の選択"));
    commPortEdit_->setAccessibleName(QStringLiteral("COMMポート"));
    commPortSlider_->setAccessibleName(QStringLiteral("COMMポートの選択"));
    QLabel* portLabel = plainLabel(QStringLiteral("ポート"), group);
    portLabel->setObjectName(QStringLiteral("ComPortLabel"));
    portLabel->setBuddy(commPortList_);

    auto* baudRow = new QHBoxLayout;
    baudRow->addWidget(baudRateEdit_);
    baudRow->addWidget(plainLabel(QStringLiteral("bps"), group));
    baudRow->addStretch(1);
    grid->addLayout(baudRow, 0, 0);
    grid->addWidget(baudRateSlider_, 0, 1);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(commPortList_, 1, 1, Qt::AlignLeft);
    grid->addWidget(commPortSlider_, 2, 1);
    const LabelledRow rows[] = {
        {"RBBSｺｰﾙｻｲﾝ", boardCallEdit_}, {"全読み出しコマンド", readNewEdit_}, {"最新表示コマンド", listNewEdit_},
        {"終了コマンド", quitEdit_},    {"待ち判定文字列", promptEdit_},
    };
    int row = 3;
    for (const LabelledRow& r : rows) {
        QLabel* label = plainLabel(QString::fromUtf8(r.label), group);
        label->setBuddy(r.edit);
        r.edit->setFixedWidth(160);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }
    left->addWidget(group);
    left->addWidget(buildRouteGroup(page));
    left->addStretch(1);
    right->addWidget(serialTncGroup_ = buildSerialTncGroup(page));
    right->addWidget(agwGroup_ = buildAgwGroup(page));
    right->addWidget(buildPathAndLimitsGroup(page));
    right->addStretch(1);
    // The later controls start, like the others, with what a file without them gives.
    showRoute(defaultCallSettings(Reader::SettingsDialog));
    enableChosenRoute();

    connect(baudRateSlider_, &QSlider::valueChanged, this, &SettingsDialog::baudRateSliderMoved);
    connect(commPortSlider_, &QSlider::valueChanged, this, &SettingsDialog::commPortSliderMoved);
    connect(serialRouteButton_, &QRadioButton::toggled, this, &SettingsDialog::enableChosenRoute);
}

QGroupBox* SettingsDialog::buildRouteGroup(QWidget* page) {
    auto* group = new QGroupBox(QStringLiteral("TNCへの接続"), page);
    group->setObjectName(QStringLiteral("RouteGroup"));
    auto* column = new QVBoxLayout(group);
    serialRouteButton_ = new QRadioButton(QStringLiteral("シリアルポートのTNC"), group);
    serialRouteButton_->setObjectName(QStringLiteral("LinkSerial"));
    agwRouteButton_ = new QRadioButton(QStringLiteral("AGWサーバー (ソフトウェアTNC)"), group);
    agwRouteButton_->setObjectName(QStringLiteral("LinkAgw"));
    agwRouteButton_->setToolTip(QStringLiteral("AGWプロトコルをTCPで受け付けるソフトウェアTNC"));
    serialRouteButton_->setChecked(true);
    column->addWidget(serialRouteButton_);
    column->addWidget(agwRouteButton_);
    return group;
}

QGroupBox* SettingsDialog::buildSerialTncGroup(QWidget* page) {
    auto* group = new QGroupBox(QStringLiteral("シリアルポートのTNC"), page);
    group->setObjectName(QStringLiteral("SerialTncGroup"));
    auto* grid = new QGridLayout(group);
    connectedNoticeEdit_ =
        addEdit("ConnectedString", 0, QStringLiteral("接続した時にTNCが出す文字列 (英字の大小は問わない)"));
    disconnectCommandEdit_ = addEdit("DisconnectCommand", 0, QStringLiteral("接続を切るTNCのコマンド"));
    tncInitEdit_ =
        addEdit("TncInit", 0,
                QStringLiteral("接続の前にTNCに送るコマンドを ';' で区切って入力 (例: 8BITCONV ON;MYCALL JA1ABC)"));
    for (QLineEdit* edit : {connectedNoticeEdit_, disconnectCommandEdit_, tncInitEdit_}) edit->setFixedWidth(200);
    addFieldRows(grid, group,
                 {
                     {"接続の通知(&N)", connectedNoticeEdit_, "接続の通知"},
                     {"切断コマンド(&D)", disconnectCommandEdit_, "切断コマンド"},
                     {"TNCの初期設定(&I)", tncInitEdit_, "TNCの初期設定"},
                 });
    return group;
}

QGroupBox* SettingsDialog::buildAgwGroup(QWidget* page) {
    auto* group = new QGroupBox(QStringLiteral("AGWサーバー"), page);
    group->setObjectName(QStringLiteral("AgwGroup"));
    auto* grid = new QGridLayout(group);
    agwHostEdit_ = addEdit("AgwHost", 0, QStringLiteral("AGWサーバーのホスト名またはアドレス"));
    agwHostEdit_->setFixedWidth(200);
    agwPortBox_ = spinBox("AgwPort", 1, 65535, group);
    agwPortBox_->setToolTip(QStringLiteral("AGWサーバーのTCPポート番号"));
    agwRadioPortBox_ = spinBox("AgwRadioPort", 0, 255, group);
    agwRadioPortBox_->setToolTip(QStringLiteral("AGWサーバーの無線ポートの番号 (最初のポートが 0)"));
    addFieldRows(grid, group,
                 {
                     {"ホスト(&H)", agwHostEdit_, "AGWサーバーのホスト"},
                     {"ポート番号(&P)", agwPortBox_, "AGWサーバーのポート番号"},
                     {"無線ポート(&R)", agwRadioPortBox_, "AGWサーバーの無線ポート"},
                 });
    return group;
}

QGroupBox* SettingsDialog::buildPathAndLimitsGroup(QWidget* page) {
    auto* group = new QGroupBox(QStringLiteral("経路と待ち時間"), page);
    group->setObjectName(QStringLiteral("PathAndLimitsGroup"));
    auto* grid = new QGridLayout(group);
    viaEdit_ = addEdit("Via", 0, QStringLiteral("経由する局のコールサインを ',' で区切って七つまで"));
    viaEdit_->setFixedWidth(200);
    connectTimeoutBox_ = waitBox("ConnectTimeout", group);
    silenceTimeoutBox_ = waitBox("SilenceTimeout", group);
    silenceTimeoutBox_->setToolTip(QStringLiteral("ボードから何も届かないまま待つ最長の時間。") + kNoLimitHint);
    addFieldRows(grid, group,
                 {
                     {"デジピーター(&V)", viaEdit_, "デジピーター"},
                     {"接続の待ち時間(&C)", connectTimeoutBox_, "接続の待ち時間"},
                     {"無受信の待ち時間(&W)", silenceTimeoutBox_, "無受信の待ち時間"},
                 });
    QLabel* hint = plainLabel(kNoLimitHint, group);
    hint->setObjectName(QStringLiteral("NoLimitHint"));
    grid->addWidget(hint, grid->rowCount(), 0, 1, 2);
    return group;
}

void SettingsDialog::enableChosenRoute() {
    const bool serial = serialRouteButton_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{baudRateEdit_, baudRateSlider_, commPortList_,
                                                            commPortSlider_, serialTncGroup_}) {
        control->setEnabled(serial);
    }
    agwGroup_->setEnabled(!serial);
}

SettingsFile SettingsDialog::settingsFile() const {
    return SettingsFile(parts_.state.settingsPath(), parts_.state.executableDir);
}

void SettingsDialog::showIdentityAndPaths(const Settings& values) {
    setFieldBytes(callsignEdit_, values.callSign);
    setFieldBytes(quoteMarkEdit_, values.inyou);
    setFieldBytes(signatureEdit_, values.sign);
    setFieldBytes(logNameEdit_, values.logName);
    setFieldBytes(editorPathEdit_, values.editorPath);
    setFieldBytes(workDirEdit_, values.tmpDir);
    setFieldBytes(logDirEdit_, values.logPath);
}

void SettingsDialog::showSwitches(const Settings& values) {
    // Each box edits the switch its caption names.
    saveToFileBox_->setChecked(values.saveToFile);
    loadLogBox_->setChecked(values.loadLog);
    loadPastLogBox_->setChecked(values.loadPastLog);
    loadCallsBox_->setChecked(values.loadCalls);
}

void SettingsDialog::showSpeedAndPort(const CallSettings& call) {
    // A speed the slider does not know leaves the field and the slider as they were.
    for (int i = 0; i < 5; ++i) {
        if (kBaudRates[i] != call.baud) continue;
        baudRateEdit_->setText(QString::number(call.baud));
        const QSignalBlocker quiet(baudRateSlider_);
        baudRateSlider_->setValue(i + 1);
    }

    setFieldBytes(commPortEdit_, call.portName);
    int position = commPortSlider_->value();
    const Bytes& port = call.portName;
    if (port.size() >= 4 && port[3] >= '0' && port[3] <= '9') {
        position = std::clamp(port[3] - '0', 1, kComPositions);
    } else {
        // A device path names no COM number: the slider goes to the end nearer where it stands.
        position = position - 1 <= kComPositions - position ? 1 : kComPositions;
    }
    const QSignalBlocker quiet(commPortSlider_);
    commPortSlider_->setValue(position);
}

void SettingsDialog::setDeviceDirectory(std::string devRoot) {
    deviceRoot_ = std::move(devRoot);
    offerSerialDevices();
}

void SettingsDialog::offerSerialDevices() {
    // Filling the list would put its first device in the line; what the line holds stays.
    const QString text = commPortEdit_->text();
    const QSignalBlocker quiet(commPortList_);
    commPortList_->clear();
    for (const std::string& device : presentSerialDevices(deviceRoot_)) commPortList_->addItem(fromPath(device));
    commPortList_->setCurrentIndex(-1);
    commPortEdit_->setText(text);
}

void SettingsDialog::showCallSettings(const Settings& values) {
    setFieldBytes(uploadDirEdit_, values.upFile);
    setFieldBytes(quitEdit_, values.call.quit);
    showSpeedAndPort(values.call);
    setFieldBytes(boardCallEdit_, values.call.boardCall);
    setFieldBytes(readNewEdit_, values.call.readNew);
    setFieldBytes(promptEdit_, values.call.prompt);
    setFieldBytes(listNewEdit_, values.call.listNew);
    showRoute(values.call);
}

void SettingsDialog::showRoute(const CallSettings& call) {
    (isAgwLink(call.link) ? agwRouteButton_ : serialRouteButton_)->setChecked(true);
    setFieldBytes(agwHostEdit_, call.agwHost);
    agwPortBox_->setValue(call.agwPort);
    agwRadioPortBox_->setValue(call.agwRadioPort);
    setFieldBytes(viaEdit_, call.via);
    setFieldBytes(connectedNoticeEdit_, call.connectedNotice);
    setFieldBytes(disconnectCommandEdit_, call.disconnectCommand);
    setFieldBytes(tncInitEdit_, call.tncInit);
    connectTimeoutBox_->setValue(call.connectTimeout);
    silenceTimeoutBox_->setValue(call.silenceTimeout);
}

void SettingsDialog::loadRoomList() {
    if (std::optional<Lines> rooms = readListFile(parts_.state.roomListPath())) {
        setMemoLines(roomListMemo_, *rooms);
    } else {
        setMemoLines(roomListMemo_, Lines{sjisOf(kMissingRoomList)});
    }
}

std::optional<Settings> SettingsDialog::shownSettings(QString* refusedField, QString* refusedText) const {
    Settings values;
    for (const TextField& f : textFields_) {
        std::optional<Bytes> bytes = fieldBytes(f.edit, refusedText);
        if (!bytes) {
            if (refusedField) *refusedField = QString::fromUtf8(f.name);
            return std::nullopt;
        }
        textSetting(values, f.key) = std::move(*bytes);
    }
    values.saveToFile = saveToFileBox_->isChecked();
    values.loadLog = loadLogBox_->isChecked();
    values.loadPastLog = loadPastLogBox_->isChecked();
    values.toolBar = toolbarBox_->isChecked();
    values.loadCalls = loadCallsBox_->isChecked();
    values.call.baud = baudRateEdit_->text().toInt();
    values.call.link = linkSetting(agwRouteButton_->isChecked());
    values.call.agwPort = agwPortBox_->value();
    values.call.agwRadioPort = agwRadioPortBox_->value();
    values.call.connectTimeout = connectTimeoutBox_->value();
    values.call.silenceTimeout = silenceTimeoutBox_->value();
    return values;
}

void SettingsDialog::updateLive() {
    // The fields hold loaded or confirmed text here, which code page 932 always holds.
    if (std::optional<Settings> shown = shownSettings()) live_ = std::move(*shown);
}

void SettingsDialog::loadAtStart() {
    const Settings stored = settingsFile().read(Reader::SettingsDialog);
    showIdentityAndPaths(stored);
    showSwitches(stored);
    loadRoomList();
    updateLive();
}

void SettingsDialog::openSettings() {
    Settings opened = settingsFile().read(Reader::SettingsDialog);
    // Adapters come and go between openings.
    offerSerialDevices();
    showIdentityAndPaths(opened);
    showCallSettings(opened);
    showSwitches(opened);
    // The toolbar box shows the toolbar as it is now, not as the file has it.
    toolbarBox_->setChecked(parts_.toolbarShown());
    loadRoomList();
    updateLive();

    // Cancelling puts back what the fields hold now, so cancelled typing never becomes live.
    const std::vector<Snapshot> shown = snapshot();
    pages_->setCurrentIndex(0);
    callsignEdit_->setFocus();
    setResult(QDialog::Rejected);
    if (parts_.prompter.runDialog(*this) == QDialog::Accepted) {
        if (std::optional<Edited> edited = collect()) {
            live_ = edited->settings;
            save(*edited);
            return;
        }
    }
    restore(shown);
    updateLive();
}

void SettingsDialog::confirm() {
    if (collect()) accept();
}

std::optional<SettingsDialog::Edited> SettingsDialog::collect() {
    QString field, bad;
    std::optional<Settings> settings = shownSettings(&field, &bad);
    if (!settings) {
        parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(field, bad));
        return std::nullopt;
    }
    if (!viaPathUsable(settings->call.via)) return std::nullopt;
    std::optional<Lines> rooms = memoLines(roomListMemo_, &bad);
    if (!rooms) {
        parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("ルームリスト"), bad));
        return std::nullopt;
    }
    return Edited{std::move(*settings), std::move(*rooms)};
}

bool SettingsDialog::viaPathUsable(const Bytes& via) {
    if (parseViaPath(via)) return true;
    parts_.prompter.tell(this, windowTitle(), kBadViaMessage);
    // The user mends it where it stands.
    pages_->setCurrentIndex(pages_->count() - 1);
    viaEdit_->setFocus();
    return false;
}

void SettingsDialog::save(const Edited& edited) {
    ProgramState& state = parts_.state;
    const Settings& values = edited.settings;
    const SettingsFile file = settingsFile();
    try {
        file.write(values, kDialogWriteOrder);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
        return;
    }
    state.saveToFile = values.saveToFile;
    state.loadLog = values.loadLog;
    state.loadPastLog = values.loadPastLog;
    try {
        writeLinesAtomic(resolveNoCase(state.roomListPath()), edited.rooms);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
        return;
    }
    state.userCall = values.callSign;
    parts_.showToolbar(values.toolBar);
    try {
        file.write(values, {SettingKey::ToolBar});
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
    }
}

std::vector<SettingsDialog::Snapshot> SettingsDialog::snapshot() const {
    std::vector<Snapshot> saved;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // A spin box's own line follows its value, which is kept below.
        if (qobject_cast<QAbstractSpinBox*>(edit->parent())) continue;
        saved.push_back(
            {edit, edit->text(), edit->property(kLoadedBytesProperty), edit->property(kLoadedTextProperty)});
    }
    saved.push_back({roomListMemo_, roomListMemo_->toPlainText(), roomListMemo_->property(kLoadedBytesProperty),
                     roomListMemo_->property(kLoadedTextProperty)});
    for (QAbstractButton* box :
         std::initializer_list<QAbstractButton*>{loadPastLogBox_, loadLogBox_, saveToFileBox_, toolbarBox_,
                                                 loadCallsBox_, serialRouteButton_, agwRouteButton_})
        saved.push_back({box, QString(), box->isChecked(), QVariant()});
    for (QSlider* slider : {baudRateSlider_, commPortSlider_})
        saved.push_back({slider, QString(), slider->value(), QVariant()});
    for (QSpinBox* box : {agwPortBox_, agwRadioPortBox_, connectTimeoutBox_, silenceTimeoutBox_})
        saved.push_back({box, QString(), box->value(), QVariant()});
    return saved;
}

void SettingsDialog::restore(const std::vector<Snapshot>& saved) {
    for (const Snapshot& s : saved) {
        if (auto* edit = qobject_cast<QLineEdit*>(s.field)) {
            edit->setText(s.text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(s.field)) {
            memo->setPlainText(s.text);
        } else if (auto* box = qobject_cast<QAbstractButton*>(s.field)) {
            // Of two route buttons only the one that was checked is set: it clears the other.
            if (s.loadedBytes.toBool() || qobject_cast<QCheckBox*>(box)) box->setChecked(s.loadedBytes.toBool());
            continue;
        } else if (auto* slider = qobject_cast<QSlider*>(s.field)) {
            const QSignalBlocker quiet(slider);
            slider->setValue(s.loadedBytes.toInt());
            continue;
        } else if (auto* number = qobject_cast<QSpinBox*>(s.field)) {
            number->setValue(s.loadedBytes.toInt());
            continue;
        }
        s.field->setProperty(kLoadedBytesProperty, s.loadedBytes);
        s.field->setProperty(kLoadedTextProperty, s.loadedText);
    }
}

void SettingsDialog::pickDirectory(QLineEdit* field) {
    if (std::optional<QString> chosen = directoryPicker_.choose(parts_.prompter, field->text()))
        field->setText(*chosen);
    // Directory settings are joined straight to file names, so they end with the separator.
    if (!field->text().endsWith(u'/')) field->setText(field->text() + u'/');
}

void SettingsDialog::pickUploadDirectory() { pickDirectory(uploadDirEdit_); }
void SettingsDialog::pickLogDirectory() { pickDirectory(logDirEdit_); }
void SettingsDialog::pickWorkDirectory() { pickDirectory(workDirEdit_); }

void SettingsDialog::pickEditor() {
    if (std::optional<QString> program = pickEditorProgram(parts_.prompter, this, editorPathEdit_->text()))
        editorPathEdit_->setText(*program);
}

void SettingsDialog::loadRoomsFromFile() {
    if (std::optional<Lines> rooms =
            pickRoomListFile(parts_.prompter, this, QStringLiteral("ﾙｰﾑ定義ファイル|*.rom;*.ROM|全てのファイル|*"),
                             QString(), fromPath(parts_.state.programDir))) {
        setMemoLines(roomListMemo_, *rooms);
    }
}

void SettingsDialog::baudRateSliderMoved(int position) {
    if (position >= 1 && position <= 5) baudRateEdit_->setText(QString::number(kBaudRates[position - 1]));
}

void SettingsDialog::commPortSliderMoved(int position) {
    commPortEdit_->setText(QStringLiteral("COM") + QString::number(position));
}

void SettingsDialog::showSampleLogName() {
    sampleLogNameEdit_->setText(logNameEdit_->text() + QStringLiteral("0820.LOG"));
}

}  // namespace mirview
