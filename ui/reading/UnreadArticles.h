#pragma once
// What is new: the articles not yet shown, drawn bold in the tree; the number of them beside
// each room and the mail node; the command that goes to the next of them. An article shown is
// read, and stays read from one run to the next through ReadMark.txt.

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <string>
#include <vector>

#include "core/settings/ReadMarks.h"
#include "ui/common/MainWindowParts.h"

class QEvent;
class QModelIndex;
class QPlainTextEdit;

namespace mirview {
class OutlineModel;
}

namespace mirview {

class UnreadArticles;

// Draws an unread article bold and a room's unread count after its text; the model's texts,
// which the rest of the program matches, stay as they are.
class UnreadDelegate : public QStyledItemDelegate {
public:
    UnreadDelegate(const UnreadArticles& unread, const OutlineModel& model, QObject* parent);
    // How a row is drawn: public, so that what the tree shows can be asked.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const UnreadArticles& unread_;
    const OutlineModel& model_;
};

class UnreadArticles : public QObject {
    Q_OBJECT
public:
    // Draws the tree's rows and follows its model from now on.
    explicit UnreadArticles(MainWindowParts& parts, QObject* parent = nullptr);
    // Writes the marks not yet written.
    ~UnreadArticles() override;

    // Reads ReadMark.txt in the program directory: before the start-up readings, once the
    // program directory is known.
    void loadMarks();
    // Writes ReadMark.txt when marks were added since; false when it could not be written (the
    // marks stay, to be written at the next try).
    bool saveMarks();

    // An article node that has not been shown, in this run or an earlier one.
    bool isUnread(NodeId node) const;
    // The unread articles under a mail or room node.
    int unreadCount(NodeId topNode) const;
    int totalUnread() const { return totalUnread_; }

    // The article just shown is read, and so is every other node of the same article.
    void markShown(NodeId node);
    // Chooses the next unread article after the chosen node in tree order (from the top again
    // after the last), opening its room; choosing it shows it. False when none is unread.
    bool goToNextUnread();

signals:
    void anyUnreadChanged(bool anyUnread);

protected:
    // Space at the end of the viewer's text goes to the next unread article; before the end it
    // turns the page, as in a mail reader.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recount();
    void countInserted(const QModelIndex& parent, int first, int last);
    void countNode(NodeId node);
    NodeId nextUnread() const;
    void tellCountsChanged(bool hadUnread);

    MainWindowParts& parts_;
    QPointer<OutlineModel> model_;
    QPlainTextEdit* viewer_;  // held apart: the filter may see its last events after the parts are gone
    ReadMarks marks_;
    std::string markPath_;
    // Per node: whether it was counted as read; per mail or room node: its unread articles.
    std::vector<char> read_;
    std::vector<int> unreadBelow_;
    int totalUnread_ = 0;
    // Marks are written a while after the last one, not at every article, and at the end.
    QTimer saveTimer_;
};

}  // namespace mirview
