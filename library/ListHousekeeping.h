#pragma once
// Tidying what the reader has built up: clearing the article list (the tree's top level is
// built again from the room list and the callsign) and erasing the past-log archive.

#include <QObject>

#include "library/MainParts.h"

namespace mirview {

class ListHousekeeping : public QObject {
    Q_OBJECT
public:
    explicit ListHousekeeping(MainParts& parts, QObject* parent = nullptr);

    // "リストの初期化(&F)": after a confirmation, drops every article and rebuilds the top level.
    void K4Click();
    // "過去のログを消去(&E)": after a confirmation, deletes the past-log archive.
    void KE1Click();

private:
    MainParts& parts_;
};

}  // namespace mirview
