#include "ui/settings/DirectoryPicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"
#include "ui/common/Prompter.h"

namespace mirview {

QString withoutTrailingSlash(const QString& path) {
    QString result = QDir::cleanPath(path);
    while (result.size() > 1 && result.endsWith(u'/')) result.chop(1);
    return result.isEmpty() ? QStringLiteral("/") : result;
}

DirectoryPicker::DirectoryPicker(QWidget* parent) : QDialog(parent) {
    setUpFixedDialog(this, QStringLiteral("DirSelDig"), QStringLiteral("Directory選択"));

    driveList_ = new QComboBox(this);
    driveList_->setObjectName(QStringLiteral("DriveComboBox1"));
    driveList_->setAccessibleName(QStringLiteral("ドライブ"));

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    model_->setRootPath(QStringLiteral("/"));

    directoryTree_ = new QTreeView(this);
    directoryTree_->setObjectName(QStringLiteral("DirectoryListBox1"));
    directoryTree_->setAccessibleName(QStringLiteral("ディレクトリ"));
    directoryTree_->setModel(model_);
    directoryTree_->setHeaderHidden(true);
    for (int column = 1; column < model_->columnCount(); ++column) directoryTree_->hideColumn(column);
    directoryTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    directoryTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pathLabel_ = new QLabel(this);
    pathLabel_->setObjectName(QStringLiteral("DirLabel"));
    pathLabel_->setTextFormat(Qt::PlainText);
    pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* ok = namedButton(this, QStringLiteral("OkButton"), QStringLiteral("決定"), ButtonRole::Default);
    QPushButton* cancel = namedButton(this, QStringLiteral("CancelButton"), QStringLiteral("取り消し"));
    // Enter on either focused button presses it, as in any dialog.
    ok->setAutoDefault(true);
    cancel->setAutoDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(driveList_);
    layout->addWidget(directoryTree_, 1);
    layout->addWidget(pathLabel_);
    layout->addLayout(buttonRow({ok, cancel}));
    setFixedSize(360, 400);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(directoryTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { treeCurrentChanged(index); });

    fillDrives();
    connect(driveList_, &QComboBox::activated, this, &DirectoryPicker::chooseDrive);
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
    for (const QString& drive : drives) driveList_->addItem(drive, drive);
}

std::optional<QString> DirectoryPicker::choose(Prompter& prompter, const QString& fieldText) {
    // A relative name says nothing about where it is, so only a full path moves the tree.
    const QFileInfo named(fieldText);
    if (!fieldText.isEmpty() && named.isAbsolute() && named.isDir()) setDirectory(named.absoluteFilePath());
    if (prompter.runDialog(*this) != QDialog::Accepted) return std::nullopt;
    return directory();
}

void DirectoryPicker::chooseDrive(int index) {
    if (index < 0) return;
    directoryTree_->collapseAll();
    setDirectory(driveList_->itemData(index).toString());
}

void DirectoryPicker::setDirectory(const QString& path) {
    current_ = withoutTrailingSlash(path);
    showCurrent();
    const QModelIndex index = model_->index(current_);
    if (!index.isValid()) return;
    directoryTree_->setCurrentIndex(index);
    directoryTree_->expand(index);
    directoryTree_->scrollTo(index);
}

void DirectoryPicker::treeCurrentChanged(const QModelIndex& index) {
    if (!index.isValid()) return;
    current_ = withoutTrailingSlash(model_->filePath(index));
    showCurrent();
}

void DirectoryPicker::showCurrent() {
    pathLabel_->setText(current_);
    // The drive list shows the volume the directory is on: the longest drive that holds it.
    int best = 0;
    for (int i = 0; i < driveList_->count(); ++i) {
        const QString drive = driveList_->itemData(i).toString();
        const bool holds = drive == QStringLiteral("/") || current_ == drive || current_.startsWith(drive + u'/');
        if (holds && drive.size() > driveList_->itemData(best).toString().size()) best = i;
    }
    driveList_->setCurrentIndex(best);
}

}  // namespace mirview
