// What is new in the main window: unread articles drawn bold, the unread count beside each room
// and the mail node, 次の未読 in tree order, and read marks that last from one window to the
// next on one program directory and through a second reading of the same capture.

#include <QAccessible>
#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "app/MainWindow.h"
#include "core/settings/ReadMarks.h"
#include "core/settings/SideFiles.h"
#include "core/text/TextFile.h"
#include "tests/support/BoardArticle.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ProgramHome.h"
#include "ui/common/OutlineModel.h"
#include "ui/reading/LogLoader.h"
#include "ui/reading/UnreadArticles.h"

using namespace mirview;

namespace {

using test::boardArticle;

const Bytes kRooms = "  1. SALON    : talk\r\n  2. INFO     : notices\r\n";

// The node texts of the daily log below, in tree order: the mail, SALON's two, INFO's one.
const QStringList kArticles{"JA1ABC #0007/JR1ABC  [こん ]", "SALON #0121/QQ1ABC  [Meeting ]",
                            "SALON #0122/JH1XYZ  [Antenna ]", "INFO #0045/QQ1ABC  [notice ]"};

Lines manyLines(int count) {
    Lines lines;
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
    lines.push_back("-----");
    return lines;
}

}  // namespace

class UnreadArticlesTest : public QObject, test::ProgramHome {
    Q_OBJECT

    // Today's log, read at every start: each window files the same articles.
    void setUpReader(int salonLines = 1) {
        writeFileAtomic(dir->file("RoomList.TXT"), kRooms);
        writeFileAtomic(dir->file("MIRVIEW.INI"),
                        "[Data]\r\nCallSign=JA1ABC\r\nLoadLog=1\r\nToolBar=1\r\n[Dir]\r\n"
                        "LogPath=" +
                            dir->path() + "\r\nLogName=rbbs\r\n");
        writeFileAtomic(dir->file("rbbs" + todayStamp() + ".log"),
                        boardArticle("JA1ABC", "0007", "JR1ABC", "\x82\xb1\x82\xf1", {"to you", "-----"}) +
                            boardArticle("SALON", "0121", "QQ1ABC", "Meeting", manyLines(salonLines)) +
                            boardArticle("SALON", "0122", "JH1XYZ", "Antenna", {"second", "-----"}) +
                            boardArticle("INFO", "0045", "QQ1ABC", "notice", {"third", "-----"}));
    }
    std::unique_ptr<MainWindow> startAndShow() {
        auto form = std::make_unique<MainWindow>(prompter);
        form->startUp();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        return form;
    }
    static QModelIndex node(MainWindow& form, int top, int row = -1) {
        OutlineModel* model = form.parts().model;
        const QModelIndex parent = model->index(top, 0);
        return row < 0 ? parent : model->index(row, 0, parent);
    }
    // How the tree draws a row: its text and whether it is bold.
    static std::pair<QString, bool> drawn(MainWindow& form, const QModelIndex& index) {
        auto* delegate = dynamic_cast<UnreadDelegate*>(form.parts().tree->itemDelegate());
        if (!delegate) return {QStringLiteral("<no delegate>"), false};
        QStyleOptionViewItem option;
        option.initFrom(form.parts().tree);
        delegate->initStyleOption(&option, index);
        return {option.text, option.font.bold()};
    }
    // The tree as drawn, one row a line: text, and "*" for a bold one.
    static QStringList drawnTree(MainWindow& form) {
        QStringList rows;
        OutlineModel* model = form.parts().model;
        for (int top = 0; top < model->rowCount(); ++top) {
            for (int row = -1; row < model->rowCount(node(form, top)); ++row) {
                const auto [text, bold] = drawn(form, node(form, top, row));
                rows << (bold ? u'*' + text : text);
            }
        }
        return rows;
    }
    static QString chosen(MainWindow& form) { return form.parts().tree->currentIndex().data().toString(); }
    bool closeConfirmed(MainWindow& form) {
        prompter.answers = {true};
        return form.close();
    }

private slots:
    void init() { renewProgramHome(); }

    // Shown is read: in this window, after a restart (the same capture read again at start),
    // and when the same capture is read once more in the same window.
    void readMarksLastAcrossARestartAndASecondReading() {
        setUpReader();
        {
            auto first = startAndShow();
            QVERIFY(first);
            QCOMPARE(drawnTree(*first),
                     (QStringList{"    [MAIL]    : JA1ABC局宛のメールが届きます.  (1)", "*" + kArticles[0],
                                  "  1. SALON    : talk  (2)", "*" + kArticles[1], "*" + kArticles[2],
                                  "  2. INFO     : notices  (1)", "*" + kArticles[3]}));
            // The node texts themselves stay as they were.
            QCOMPARE(node(*first, 1).data().toString(), QStringLiteral("  1. SALON    : talk"));
            QCOMPARE(node(*first, 1).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("未読 2件"));
            QCOMPARE(node(*first, 1, 1).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("未読"));

            first->parts().tree->expand(node(*first, 1));
            first->parts().tree->setCurrentIndex(node(*first, 1, 1));  // SALON's Antenna, shown
            QCOMPARE(first->parts().viewer->toPlainText(), QStringLiteral("second\n-----"));
            QCOMPARE(drawn(*first, node(*first, 1, 1)), std::pair(kArticles[2], false));
            QCOMPARE(drawn(*first, node(*first, 1)).first, QStringLiteral("  1. SALON    : talk  (1)"));
            QVERIFY(node(*first, 1, 1).data(Qt::AccessibleDescriptionRole).toString().isEmpty());
            // Choosing a room shows nothing and marks nothing.
            first->parts().tree->setCurrentIndex(node(*first, 2));
            QCOMPARE(first->unread().totalUnread(), 3);
            QVERIFY(closeConfirmed(*first));
        }
        QCOMPARE(test::fileBytes(dir->file(kReadMarkFileName)), Bytes("SALON #0122/JH1XYZ  [Antenna ]\r\n"));

        auto second = startAndShow();
        QVERIFY(second);
        const QStringList afterRestart{"    [MAIL]    : JA1ABC局宛のメールが届きます.  (1)",
                                       "*" + kArticles[0],
                                       "  1. SALON    : talk  (1)",
                                       "*" + kArticles[1],
                                       kArticles[2],
                                       "  2. INFO     : notices  (1)",
                                       "*" + kArticles[3]};
        QCOMPARE(drawnTree(*second), afterRestart);

        // The same capture once more: each article twice, the read one read both times.
        QVERIFY(second->logLoader().readLog(LoadMode::DailyLog));
        QCOMPARE(second->parts().model->rowCount(node(*second, 1)), 4);
        QCOMPARE(drawn(*second, node(*second, 1, 3)), std::pair(kArticles[2], false));
        QCOMPARE(drawn(*second, node(*second, 1)).first, QStringLiteral("  1. SALON    : talk  (2)"));
        QCOMPARE(second->unread().totalUnread(), 6);
        // Showing one node of an article reads every node of it.
        second->parts().tree->setCurrentIndex(node(*second, 2, 1));
        QCOMPARE(drawn(*second, node(*second, 2, 0)), std::pair(kArticles[3], false));
        QCOMPARE(drawn(*second, node(*second, 2)).first, QStringLiteral("  2. INFO     : notices"));
        QCOMPARE(second->unread().totalUnread(), 4);
        QVERIFY(closeConfirmed(*second));
        QCOMPARE(test::fileBytes(dir->file(kReadMarkFileName)),
                 Bytes("SALON #0122/JH1XYZ  [Antenna ]\r\nINFO #0045/QQ1ABC  [notice ]\r\n"));
    }

    // 次の未読 goes in tree order from the chosen node, opens the room, goes round to the top,
    // and is off once all is read; the toolbar button is the same command.
    void nextUnreadGoesInTreeOrder() {
        setUpReader();
        auto form = startAndShow();
        QVERIFY(form);
        QAction* next = test::menuItem(*form, "NextUnread1");
        QToolButton* button = test::toolbarButton(*form, "ExplorerButton7");
        QVERIFY(next && button);
        QCOMPARE(next->text(), QStringLiteral("次の未読(&U)"));
        QCOMPARE(button->text(), QStringLiteral("次の未読"));
        QTreeView* tree = form->parts().tree;
        tree->setCurrentIndex(node(*form, 1));  // the SALON room: its first article comes first
        QStringList visited;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(next->isEnabled() && button->isEnabled());
            next->trigger();
            visited << chosen(*form);
            QVERIFY(tree->isExpanded(tree->currentIndex().parent()));
        }
        button->click();  // past the open room's end into the next room
        visited << chosen(*form);
        next->trigger();  // round to the top: the mail
        visited << chosen(*form);
        QCOMPARE(visited, (QStringList{kArticles[1], kArticles[2], kArticles[3], kArticles[0]}));
        QVERIFY(tree->isExpanded(node(*form, 0)));
        QCOMPARE(form->parts().viewer->toPlainText(), QStringLiteral("to you\n-----"));
        QCOMPARE(form->unread().totalUnread(), 0);
        QVERIFY(!next->isEnabled());
        QVERIFY(!button->isEnabled());
        QVERIFY(!form->unread().goToNextUnread());
        QCOMPARE(chosen(*form), kArticles[0]);
    }

    // Space in the viewer turns the page; at the end of the text it goes to the next unread.
    void spaceAtTheEndOfTheTextGoesOn() {
        setUpReader(200);
        auto form = startAndShow();
        QVERIFY(form);
        QTreeView* tree = form->parts().tree;
        tree->expand(node(*form, 1));
        tree->setCurrentIndex(node(*form, 1, 0));  // Meeting, 200 lines long
        QPlainTextEdit* viewer = form->parts().viewer;
        viewer->setFocus();
        QScrollBar* bar = viewer->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        int pages = 0;
        while (bar->value() < bar->maximum() && pages < 100) {
            const int before = bar->value();
            QTest::keyClick(viewer, Qt::Key_Space);
            QVERIFY(bar->value() > before);
            QCOMPARE(chosen(*form), kArticles[1]);
            ++pages;
        }
        QVERIFY(pages > 1);
        QTest::keyClick(viewer, Qt::Key_Space);
        QCOMPARE(chosen(*form), kArticles[2]);
        QCOMPARE(viewer->toPlainText(), QStringLiteral("second\n-----"));
        QVERIFY(viewer->hasFocus());
        QTest::keyClick(viewer, Qt::Key_Space);  // on to INFO's, past its own room
        QCOMPARE(chosen(*form), kArticles[3]);
    }
};

QTEST_MAIN(UnreadArticlesTest)
#include "UnreadArticlesTest.moc"
