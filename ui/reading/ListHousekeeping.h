#pragma once
// Tidying what the reader has built up: clearing the article list (the tree's top level is
// built again from the room list and the callsign) and erasing the past-log archive.

#include <QObject>

#include "ui/common/MainWindowParts.h"

namespace mirview {

class ListHousekeeping : public QObject {
    Q_OBJECT
public:
    explicit ListHousekeeping(MainWindowParts& parts, QObject* parent = nullptr);

    // "リストの初期化(&F)": after a confirmation, drops every article and rebuilds the top level.
    void clearArticleList();
    // "過去のログを消去(&E)": after a confirmation, deletes the past-log archive.
    void erasePastLog();

private:
    MainWindowParts& parts_;
};

}  // namespace mirview
