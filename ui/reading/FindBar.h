#pragma once
// The find bar under the tree and the viewer: the articles whose title, author or text holds
// what is typed, as a list to step through; the article gone to is shown with each match
// marked in the viewer, which stays plain text.

#include <QWidget>
#include <optional>
#include <vector>

#include "core/text/TextMatcher.h"
#include "ui/common/MainWindowParts.h"

class QLabel;
class QLineEdit;
class QListView;

namespace mirview {

class FoundArticlesModel;

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(MainWindowParts& parts, QWidget* parent = nullptr);

    // Shows the bar with the keyboard in its field, what was typed before selected.
    void open();
    // Hides the bar and gives the tree the keyboard.
    void close();
    // Goes to the next (+1) or the previous (-1) article found, round the list; searches first
    // when the typed text has not been searched yet. Opens the bar when nothing is typed.
    void step(int direction);
    // Searches for what is typed and goes to the first article found.
    void search();

    // The articles found by the last search, in tree order.
    const std::vector<NodeId>& found() const { return found_; }

private:
    void goToRow(int row);
    int currentRow() const;
    // Moves the list's current row without going to its article.
    void setCurrentRow(int row);
    void fillList();
    void showCount();
    // Marks every match in the viewer's text, from the lines of the article shown.
    void markMatches();
    // The tree was filled anew or cleared: what was found is searched again.
    void searchAgain();

    MainWindowParts& parts_;
    QLineEdit* field_ = nullptr;
    QListView* list_ = nullptr;
    FoundArticlesModel* listModel_ = nullptr;
    QLabel* count_ = nullptr;
    std::optional<TextMatcher> matcher_;  // of the last search
    QString searched_;                    // the text of the last search
    std::vector<NodeId> found_;
    bool goingToRow_ = false;  // the list's row is being set by the bar itself
    bool searchPending_ = false;
};

}  // namespace mirview
