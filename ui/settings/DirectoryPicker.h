#pragma once
// The directory picker: a drive list and a tree of directories. One instance serves the settings
// dialog and the setup wizard; it opens at the directory the field names, or where it was left
// when the field names none that exists.

#include <QDialog>
#include <optional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QTreeView;

namespace mirview {

class Prompter;

class DirectoryPicker : public QDialog {
    Q_OBJECT
public:
    explicit DirectoryPicker(QWidget* parent = nullptr);

    // The directory the tree shows as current: a full path, "/" only at the file system root.
    QString directory() const { return current_; }
    // Makes `path` the current directory, as choosing it in the tree does.
    void setDirectory(const QString& path);

    // Shows the picker modally, first moved to `fieldText` when that is the full path of an
    // existing directory; the directory when it is confirmed with "決定".
    std::optional<QString> choose(Prompter& prompter, const QString& fieldText = QString());

    // The tree goes to the drive chosen in the drive list.
    void chooseDrive(int index);

    QComboBox* driveList() const { return driveList_; }
    QTreeView* tree() const { return directoryTree_; }

private:
    void fillDrives();
    void treeCurrentChanged(const QModelIndex& index);
    void showCurrent();

    QComboBox* driveList_ = nullptr;
    QTreeView* directoryTree_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    QLabel* pathLabel_ = nullptr;
    QString current_;
};

// A path without its trailing "/", except the root itself.
QString withoutTrailingSlash(const QString& path);

}  // namespace mirview
