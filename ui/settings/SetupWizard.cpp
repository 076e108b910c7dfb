#include "ui/settings/SetupWizard.h"

#include <algorithm>
#include <iterator>

#include <QBoxLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextCursor>

#include "core/settings/SideFiles.h"
#include "resources/Pictures.h"
#include "ui/common/FieldText.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/settings/DirectoryPicker.h"

namespace mirview {

namespace {

constexpr int kPages = 7;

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
};

const char* const kDefaultRooms[] = {
    "  1. SALON    : ﾕｰｻﾞｰのｺﾐｭﾆｹｰｼｮﾝﾙｰﾑです.",
    "  2. INFO     : お知らせ, 耳寄りな情報をどうぞ!!",
    "  5. TEST     : ﾃｽﾄﾙｰﾑです.",
    "  6. COMP     : ｺﾝﾋﾟｭｰﾀｰ一般の会議室です.",
    "  7. HARD     : ﾊｰﾄﾞｳｪｱに関する会議室です｡",
    "  8. QA       : なんでも質問箱です.",
    "  9. HOBBY    : 種類は問わない,趣味のルーム.",
    " 10. ANIME    : アニメや声優に関するルームです.",
    " 11. GEINOU   : 芸能界に関するルームです.",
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
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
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

QString programDirText(const ProgramState& state) { return fromPath(state.programDir); }

}  // namespace

SetupWizard::SetupWizard(MainWindowParts& parts, DirectoryPicker& dirSel, QWidget* parent)
    : QDialog(parent), parts_(parts), dirSel_(dirSel) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("ミルカログビュワーのセットアップウィザード"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1);
    setFixedSize(520, 380);

    // Page 1: welcome, a large picture beside the text.
    {
        auto* page = new QWidget(Notebook1);
        page->setObjectName(QStringLiteral("Page1"));
        auto* pageLayout = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        row->addWidget(pictureLabel(1, page), 0, Qt::AlignTop);
        QLabel* help = helpLabel(QString::fromUtf8(kHelp[0]), page);
        help->setObjectName(QStringLiteral("HelpText1"));
        row->addWidget(help, 1);
        pageLayout->addLayout(row, 1);
        Notebook1->addWidget(page);
        addNavigation(page, 1);
    }

    // Page 2: the callsign.
    {
        QWidget* page = addPage(2, QString::fromUtf8(kHelp[1]));
        Edit5 = lineEdit("Edit5", page);
        Edit5->setMaxLength(6);
        QFont big = Edit5->font();
        big.setPointSize(20);
        big.setBold(true);
        Edit5->setFont(big);
        Edit5->setFixedWidth(160);
        labelField(page, 2, Edit5, QStringLiteral("コールサイン"));
        page->layout()->addWidget(Edit5);
        addNavigation(page, 2);
    }

    // Page 3: the editor and the work directory.
    {
        QWidget* page = addPage(3, QString::fromUtf8(kHelp[2]));
        auto* grid = new QGridLayout;
        Edit6 = lineEdit("Edit6", page);
        Edit6->setText(fromPath(defaultEditorPath(parts_.state.executableDir)));
        SpeedButton5 = fileButton("SpeedButton5", page, false, "テキストエディタを選ぶ");
        Edit7 = lineEdit("Edit7", page);
        Edit7->setText(fromPath(defaultWorkDir()));
        SpeedButton6 = fileButton("SpeedButton6", page, true, "作業用ディレクトリを選ぶ");
        auto* editorLabel = new QLabel(QStringLiteral("テキストエディタ:"), page);
        editorLabel->setTextFormat(Qt::PlainText);
        editorLabel->setBuddy(Edit6);
        auto* workLabel = new QLabel(QStringLiteral("作業用ディレクトリ:"), page);
        workLabel->setTextFormat(Qt::PlainText);
        workLabel->setBuddy(Edit7);
        grid->addWidget(editorLabel, 0, 0);
        grid->addWidget(Edit6, 0, 1);
        grid->addWidget(SpeedButton5, 0, 2);
        grid->addWidget(workLabel, 1, 0);
        grid->addWidget(Edit7, 1, 1);
        grid->addWidget(SpeedButton6, 1, 2);
        static_cast<QBoxLayout*>(page->layout())->addLayout(grid);
        addNavigation(page, 3);
    }

    // Pages 4 and 5: the log and upload directories.
    {
        QWidget* page = addPage(4, QString::fromUtf8(kHelp[3]));
        auto* row = new QHBoxLayout;
        Edit8 = lineEdit("Edit8", page);
        SpeedButton7 = fileButton("SpeedButton7", page, true, "ログファイルのディレクトリを選ぶ");
        labelField(page, 4, Edit8, QStringLiteral("ログファイルのディレクトリ"));
        row->addWidget(Edit8);
        row->addWidget(SpeedButton7);
        static_cast<QBoxLayout*>(page->layout())->addLayout(row);
        addNavigation(page, 4);
    }
    {
        QWidget* page = addPage(5, QString::fromUtf8(kHelp[4]));
        auto* row = new QHBoxLayout;
        Edit9 = lineEdit("Edit9", page);
        SpeedButton8 = fileButton("SpeedButton8", page, true, "アップロードファイルのディレクトリを選ぶ");
        labelField(page, 5, Edit9, QStringLiteral("アップロードファイルのディレクトリ"));
        row->addWidget(Edit9);
        row->addWidget(SpeedButton8);
        static_cast<QBoxLayout*>(page->layout())->addLayout(row);
        addNavigation(page, 5);
    }

    // Page 6: the room list.
    {
        QWidget* page = addPage(6, QString::fromUtf8(kHelp[5]));
        Memo12 = new QPlainTextEdit(page);
        Memo12->setObjectName(QStringLiteral("Memo12"));
        Memo12->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo12->setFont(programFont(QStringLiteral("Terminal"), 10));
        // Room entries hold no tabs; Tab goes on to the next control instead of being typed.
        Memo12->setTabChangesFocus(true);
        labelField(page, 6, Memo12, QStringLiteral("ルームリスト"));
        QStringList rooms;
        for (const char* room : kDefaultRooms) rooms << QString::fromUtf8(room);
        Memo12->setPlainText(rooms.join(u'\n'));
        Button24 = new QPushButton(QStringLiteral("ファイルから読み込む"), page);
        Button24->setObjectName(QStringLiteral("Button24"));
        Button24->setAutoDefault(false);
        auto* box = static_cast<QBoxLayout*>(page->layout());
        box->addWidget(Memo12, 1);
        box->addWidget(Button24, 0, Qt::AlignLeft);
        connect(Button24, &QPushButton::clicked, this, &SetupWizard::Button24Click);
        addNavigation(page, 6);
    }

    // Page 7: the summary.
    {
        auto* page = new QWidget(Notebook1);
        page->setObjectName(QStringLiteral("Page7"));
        auto* box = new QVBoxLayout(page);
        QLabel* done = helpLabel(QStringLiteral("以上でログビュワーの設定が完了しました。"), page);
        done->setObjectName(QStringLiteral("Label1"));
        QLabel* check = helpLabel(QStringLiteral("　全ての設定を確認したら、右下の完了を押して下さい。"
                                                 "設定に問題があるようならば、戻るを押して設定し直して下さい。"),
                                  page);
        check->setObjectName(QStringLiteral("Label2"));
        AllSetting = new QPlainTextEdit(page);
        AllSetting->setObjectName(QStringLiteral("AllSetting"));
        AllSetting->setReadOnly(true);
        AllSetting->setLineWrapMode(QPlainTextEdit::NoWrap);
        AllSetting->setFont(programFont(QStringLiteral("Terminal"), 10));
        AllSetting->setAccessibleName(QStringLiteral("設定の一覧"));
        check->setBuddy(AllSetting);
        box->addWidget(done);
        box->addWidget(check);
        box->addWidget(AllSetting, 1);
        Notebook1->addWidget(page);
        addNavigation(page, 7);
    }

    QWidget* const firstFields[kPages] = {nullptr, Edit5, Edit6, Edit8, Edit9, Memo12, AllSetting};
    std::copy(std::begin(firstFields), std::end(firstFields), firstField_);
    connect(Notebook1, &QStackedWidget::currentChanged, this, &SetupWizard::pageShown);
    connect(SpeedButton5, &QPushButton::clicked, this, &SetupWizard::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &SetupWizard::SpeedButton6Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &SetupWizard::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &SetupWizard::SpeedButton8Click);
    pageShown(0);
}

QWidget* SetupWizard::addPage(int number, const QString& help) {
    auto* page = new QWidget(Notebook1);
    page->setObjectName(QStringLiteral("Page%1").arg(number));
    auto* box = new QVBoxLayout(page);
    QLabel* label = helpLabel(help, page);
    label->setObjectName(QStringLiteral("HelpText%1").arg(number));
    box->addWidget(label);
    Notebook1->addWidget(page);
    return page;
}

QPushButton* SetupWizard::addNavigation(QWidget* page, int number) {
    auto* box = static_cast<QBoxLayout*>(page->layout());
    // Pages with a memo give it the room; the others keep their fields at the top.
    if (number != 1 && number != 6 && number != 7) box->addStretch(1);
    auto* row = new QHBoxLayout;
    if (number > 1) row->addWidget(pictureLabel(number, page), 0, Qt::AlignBottom);
    row->addStretch(1);
    if (number > 1) {
        auto* back = new QPushButton(QStringLiteral("戻る"), page);
        back->setObjectName(QStringLiteral("BackButton%1").arg(number));
        back->setAutoDefault(false);
        connect(back, &QPushButton::clicked, this, &SetupWizard::backClick);
        row->addWidget(back, 0, Qt::AlignBottom);
    }
    QPushButton* forward = nullptr;
    if (number < kPages) {
        forward = new QPushButton(QStringLiteral("次へ"), page);
        forward->setObjectName(QStringLiteral("NextButton%1").arg(number));
        connect(forward, &QPushButton::clicked, this, &SetupWizard::nextClick);
    } else {
        forward = new QPushButton(QStringLiteral("[完了]"), page);
        forward->setObjectName(QStringLiteral("FinishButton"));
        connect(forward, &QPushButton::clicked, this, &SetupWizard::finishClick);
    }
    forward->setAutoDefault(false);
    forward_[number - 1] = forward;
    row->addWidget(forward, 0, Qt::AlignBottom);
    box->addLayout(row);
    return forward;
}

QPushButton* SetupWizard::fileButton(const char* name, QWidget* parent, bool directory, const char* accessibleName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setIcon(style()->standardIcon(directory ? QStyle::SP_DirOpenIcon : QStyle::SP_FileIcon));
    // A picture only; a screen reader says what the button picks.
    button->setAccessibleName(QString::fromUtf8(accessibleName));
    button->setAccessibleDescription(directory ? QStringLiteral("Directory選択を開く")
                                               : QStringLiteral("ファイルを選ぶ"));
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    return button;
}

void SetupWizard::FormCreate() {
    const std::string flag = parts_.state.firstRunFlagPath();
    if (!existsNoCase(flag)) return;
    // The flag goes however the wizard ends, so it runs once per flag file; a flag that cannot
    // be deleted simply brings the wizard back at the next start.
    struct RemoveFlag {
        const std::string& path;
        ~RemoveFlag() { removeNoCase(path); }
    } removeFlag{flag};
    Notebook1->setCurrentIndex(0);
    pageShown(0);
    setResult(QDialog::Rejected);
    parts_.prompter.runDialog(*this);
}

void SetupWizard::labelField(QWidget* page, int number, QWidget* field, const QString& accessibleName) {
    // The page's help text is the field's label; the short name is what a screen reader says first.
    if (auto* help = page->findChild<QLabel*>(QStringLiteral("HelpText%1").arg(number))) help->setBuddy(field);
    field->setAccessibleName(accessibleName);
}

void SetupWizard::pageShown(int index) {
    if (index < 0 || index >= kPages) return;
    // Enter goes forward on every page, and the keyboard starts in the page's first field.
    forward_[index]->setDefault(true);
    QWidget* first = firstField_[index] ? firstField_[index] : forward_[index];
    first->setFocus();
}

void SetupWizard::nextClick() {
    const int page = Notebook1->currentIndex();
    if (page + 1 >= kPages) return;
    if (page == 5) buildSummary();
    Notebook1->setCurrentIndex(page + 1);
}

void SetupWizard::backClick() {
    const int page = Notebook1->currentIndex();
    if (page > 0) Notebook1->setCurrentIndex(page - 1);
}

void SetupWizard::buildSummary() {
    // Built afresh each time, so going back and forth shows one summary, not a pile of them.
    AllSetting->clear();
    const QString indent(16, u' ');
    QStringList lines{
        QStringLiteral("コールサイン: ") + Edit5->text(),
        QStringLiteral("テキストエディタ: ") + Edit6->text(),
        QStringLiteral("作業用ディレクトリ: ") + Edit7->text(),
        QStringLiteral("起動時に読み込むログがあるディレクトリ:"),
        indent + Edit8->text(),
        QStringLiteral("アップロードファイルがあるディレクトリ:"),
        indent + Edit9->text(),
        QStringLiteral("●ルームリスト"),
    };
    lines << Memo12->toPlainText().split(u'\n');
    for (const QString& line : lines) AllSetting->appendPlainText(line);
    AllSetting->moveCursor(QTextCursor::Start);
}

void SetupWizard::finishClick() {
    struct Field {
        const QLineEdit* edit;
        const char* name;
        Bytes value;
    };
    Field fields[] = {
        {Edit5, "コールサイン", {}},
        {Edit6, "テキストエディタ", {}},
        {Edit7, "作業用ディレクトリ", {}},
        {Edit8, "ログがあるディレクトリ", {}},
        {Edit9, "アップロードファイルがあるディレクトリ", {}},
    };
    QString bad;
    for (Field& f : fields) {
        std::optional<Bytes> bytes = fieldBytes(f.edit, &bad);
        if (!bytes) {
            parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QString::fromUtf8(f.name), bad));
            return;
        }
        f.value = *bytes;
    }
    std::optional<Lines> rooms = memoLines(Memo12, &bad);
    if (!rooms) {
        parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("ルームリスト"), bad));
        return;
    }
    const Bytes& call = fields[0].value;
    const Lines settings{
        "[Data]",
        "CallSign=" + call,
        "Inyou=>",
        "Sign=de " + call,
        "SaveToFile=1",
        "LoadLog=0",
        "LoadPastLog=0",
        "ToolBar=1",
        "",
        "[Dir]",
        "EditorPath=" + fields[1].value,
        "TmpDir=" + fields[2].value,
        "LogPath=" + fields[3].value,
        "LogName=rbbs",
        "UpFile=" + fields[4].value,
        "",
        "[Font]",
        "Name=Terminal",
        "Size=10",
    };
    // The room list first; the old settings file stays whole until its own write.
    try {
        writeLinesAtomic(resolveNoCase(parts_.state.programDir + "RoomList.txt"), *rooms);
        writeLinesAtomic(resolveNoCase(parts_.state.settingsPath()), settings);
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
        return;
    }
    accept();
}

void SetupWizard::pickDirectory(QLineEdit* field) {
    if (parts_.prompter.runDialog(dirSel_) == QDialog::Accepted) field->setText(dirSel_.directory() + u'/');
}

void SetupWizard::SpeedButton5Click() {
    // Programs here carry no extension, so every file is offered.
    FileChoice choice{QStringLiteral("開く"), QStringLiteral("全てのファイル|*"),
                      QFileInfo(Edit6->text()).absolutePath(), QString(), true};
    if (std::optional<QString> file = parts_.prompter.chooseOpenFile(this, choice))
        Edit6->setText(QFileInfo(*file).absoluteFilePath());
}

void SetupWizard::SpeedButton6Click() { pickDirectory(Edit7); }
void SetupWizard::SpeedButton7Click() { pickDirectory(Edit8); }
void SetupWizard::SpeedButton8Click() { pickDirectory(Edit9); }

void SetupWizard::Button24Click() {
    FileChoice choice{QStringLiteral("開く"), QStringLiteral("ルーム定義ファイル|*.rom;*.ROM"),
                      programDirText(parts_.state), QStringLiteral("*.rom"), true};
    std::optional<QString> file = parts_.prompter.chooseOpenFile(this, choice);
    if (!file) return;
    try {
        setMemoLines(Memo12, readLinesOrThrow(toPath(*file)));
    } catch (const FileError& error) {
        parts_.prompter.reportError(this, fromPath(error.what()));
    }
}

}  // namespace mirview
