#include "ui/settings/DirectoryPicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace mirview {

QString withoutTrailingSlash(const QString& path) {
    QString result = QDir::cleanPath(path);
    while (result.size() > 1 && result.endsWith(u'/')) result.chop(1);
    return result.isEmpty() ? QStringLiteral("/") : result;
}

DirectoryPicker::DirectoryPicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DirSelDig"));
    setWindowTitle(QStringLiteral("Directory選択"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    DriveComboBox1_ = new QComboBox(this);
    DriveComboBox1_->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1_->setAccessibleName(QStringLiteral("ドライブ"));

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    model_->setRootPath(QStringLiteral("/"));

    DirectoryListBox1_ = new QTreeView(this);
    DirectoryListBox1_->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1_->setAccessibleName(QStringLiteral("ディレクトリ"));
    DirectoryListBox1_->setModel(model_);
    DirectoryListBox1_->setHeaderHidden(true);
    for (int column = 1; column < model_->columnCount(); ++column) DirectoryListBox1_->hideColumn(column);
    DirectoryListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    path_ = new QLabel(this);
    path_->setObjectName(QStringLiteral("DirLabel"));
    path_->setTextFormat(Qt::PlainText);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* ok = new QPushButton(QStringLiteral("決定"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取り消し"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveComboBox1_);
    layout->addWidget(DirectoryListBox1_, 1);
    layout->addWidget(path_);
    layout->addLayout(buttons);
    setFixedSize(360, 400);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DirectoryListBox1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { treeCurrentChanged(index); });

    fillDrives();
    connect(DriveComboBox1_, &QComboBox::activated, this, &DirectoryPicker::DriveComboBox1Change);
    setDirectory(QDir::homePath());
}

void DirectoryPicker::fillDrives() {
    // The file system root, the home directory, then every mounted volume, each once.
    QStringList drives{QStringLiteral("/"), withoutTrailingSlash(QDir::homePath())};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = withoutTrailingSlash(volume.rootPath());
        if (!drives.contains(root)) drives << root;
    }
    for (const QString& drive : drives) DriveComboBox1_->addItem(drive, drive);
}

void DirectoryPicker::DriveComboBox1Change(int index) {
    if (index < 0) return;
    DirectoryListBox1_->collapseAll();
    setDirectory(DriveComboBox1_->itemData(index).toString());
}

void DirectoryPicker::setDirectory(const QString& path) {
    current_ = withoutTrailingSlash(path);
    showCurrent();
    const QModelIndex index = model_->index(current_);
    if (!index.isValid()) return;
    DirectoryListBox1_->setCurrentIndex(index);
    DirectoryListBox1_->expand(index);
    DirectoryListBox1_->scrollTo(index);
}

void DirectoryPicker::treeCurrentChanged(const QModelIndex& index) {
    if (!index.isValid()) return;
    current_ = withoutTrailingSlash(model_->filePath(index));
    showCurrent();
}

void DirectoryPicker::showCurrent() {
    path_->setText(current_);
    // The drive list shows the volume the directory is on: the longest drive that holds it.
    int best = 0;
    for (int i = 0; i < DriveComboBox1_->count(); ++i) {
        const QString drive = DriveComboBox1_->itemData(i).toString();
        const bool holds = drive == QStringLiteral("/") || current_ == drive || current_.startsWith(drive + u'/');
        if (holds && drive.size() > DriveComboBox1_->itemData(best).toString().size()) best = i;
    }
    DriveComboBox1_->setCurrentIndex(best);
}

}  // namespace mirview
