#pragma once
// The directory picker: a drive list and a tree of directories. One instance serves the settings
// dialog and the setup wizard; it opens where it was left, not where the field points.

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QTreeView;

namespace mirview {

class DirectoryPicker : public QDialog {
    Q_OBJECT
public:
    explicit DirectoryPicker(QWidget* parent = nullptr);

    // The directory the tree shows as current: a full path, "/" only at the file system root.
    QString directory() const { return current_; }
    // Makes `path` the current directory, as choosing it in the tree does.
    void setDirectory(const QString& path);

    // The tree goes to the drive chosen in DriveComboBox1.
    void DriveComboBox1Change(int index);

    QComboBox* driveList() const { return DriveComboBox1_; }
    QTreeView* tree() const { return DirectoryListBox1_; }

private:
    void fillDrives();
    void treeCurrentChanged(const QModelIndex& index);
    void showCurrent();

    QComboBox* DriveComboBox1_ = nullptr;
    QTreeView* DirectoryListBox1_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    QLabel* path_ = nullptr;
    QString current_;
};

// A path without its trailing "/", except the root itself.
QString withoutTrailingSlash(const QString& path);

}  // namespace mirview
