// What the main window remembers from one run to the next, two windows one after the other on
// one program directory: place and size, the splitter, the open rooms and the chosen article;
// and how the splitter shares a new window height.

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include "app/MainWindow.h"
#include "core/settings/SideFiles.h"
#include "core/settings/WindowState.h"
#include "core/text/TextFile.h"
#include "tests/support/BoardArticle.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ProgramHome.h"
#include "ui/common/OutlineModel.h"

using namespace mirview;

namespace {

using test::boardArticle;

const Bytes kRooms = "  1. SALON    : talk\r\n  2. INFO     : notices\r\n";

}  // namespace

class WindowMemoryTest : public QObject, test::ProgramHome {
    Q_OBJECT

    std::string statePath() const { return stateHome->file("mirview/") + kWindowStateFileName; }

    // Today's log, read at every start: the restart files the same articles.
    void setUpReader() {
        writeFileAtomic(dir->file("RoomList.TXT"), kRooms);
        writeFileAtomic(dir->file("MIRVIEW.INI"), "[Data]\r\nCallSign=JA1ABC\r\nLoadLog=1\r\n[Dir]\r\nLogPath=" +
                                                      dir->path() + "\r\nLogName=rbbs\r\n");
        writeFileAtomic(
            dir->file("rbbs" + todayStamp() + ".log"),
            boardArticle("SALON", "0121", "QQ1ABC", "Meeting", {"first", "-----"}) +
                boardArticle("SALON", "0122", "JH1XYZ", "Antenna", {"second", "\x82\xb1\x82\xf1", "-----"}) +
                boardArticle("INFO", "0045", "QQ1ABC", "notice", {"third", "-----"}));
    }
    std::unique_ptr<MainWindow> startAndShow() {
        auto form = std::make_unique<MainWindow>(prompter);
        form->startUp();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        return form;
    }
    QModelIndex node(MainWindow& form, int room, int article = -1) {
        OutlineModel* model = form.parts().model;
        const QModelIndex top = model->index(room, 0);
        return article < 0 ? top : model->index(article, 0, top);
    }
    QWidget* treePanel(MainWindow& form) { return test::namedChild<QWidget>(form, QStringLiteral("Panel1")); }
    QWidget* viewPanel(MainWindow& form) { return test::namedChild<QWidget>(form, QStringLiteral("Panel2")); }
    // The bar dragged by the mouse by `by` pixels.
    void dragBar(MainWindow& form, int by) {
        auto* bar = test::namedChild<QWidget>(form, QStringLiteral("Panel4"));
        const int top = bar->mapTo(&form, QPoint(0, 0)).y();
        auto send = [&](QEvent::Type type, int y, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPoint inWindow(5, y);
            QMouseEvent event(type, QPointF(bar->mapFrom(&form, inWindow)), QPointF(form.mapToGlobal(inWindow)), button,
                              held, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &event);
        };
        send(QEvent::MouseButtonPress, top + 1, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, top + 1 + by, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, top + 1 + by, Qt::LeftButton, Qt::NoButton);
    }
    void click(MainWindow& form, const QModelIndex& index) {
        QTreeView* tree = form.parts().tree;
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }
    bool closeConfirmed(MainWindow& form) {
        prompter.answers = {true};
        return form.close();
    }

private slots:
    void init() { renewProgramHome(); }

    void theSecondWindowIsAsTheFirstWasLeft() {
        setUpReader();
        const Bytes settings = test::fileBytes(dir->file("MIRVIEW.INI"));
        QSize size;
        QPoint place;
        int treeHeight = 0;
        QString shown;
        {
            auto first = startAndShow();
            QVERIFY(first);
            first->resize(640, 500);
            first->move(40, 30);
            dragBar(*first, 37);
            QTreeView* tree = first->parts().tree;
            tree->expand(node(*first, 1));  // SALON
            tree->expand(node(*first, 2));  // INFO, closed again
            tree->collapse(node(*first, 2));
            click(*first, node(*first, 1, 1));
            shown = first->parts().viewer->toPlainText();
            QCOMPARE(shown, QStringLiteral("second\nこん\n-----"));
            // A cancelled close keeps nothing.
            prompter.answers = {false};
            QVERIFY(!first->close());
            QCOMPARE(test::fileBytes(statePath()), Bytes("<missing>"));
            size = first->size();
            place = first->pos();
            treeHeight = treePanel(*first)->height();
            QVERIFY(closeConfirmed(*first));
        }
        QVERIFY(readWindowState(stateHome->file("mirview/")));
        QCOMPARE(test::fileBytes(dir->file("MIRVIEW.INI")), settings);

        auto second = startAndShow();
        QVERIFY(second);
        QCOMPARE(second->size(), size);
        QCOMPARE(second->pos(), place);
        QCOMPARE(treePanel(*second)->height(), treeHeight);
        QTreeView* tree = second->parts().tree;
        QVERIFY(!tree->isExpanded(node(*second, 0)));
        QVERIFY(tree->isExpanded(node(*second, 1)));
        QVERIFY(!tree->isExpanded(node(*second, 2)));
        QCOMPARE(tree->currentIndex(), node(*second, 1, 1));
        QCOMPARE(second->parts().viewer->toPlainText(), shown);
        QVERIFY(second->parts().replyAction->isEnabled());
    }

    // The next run has the rooms but filed other articles; the room list changed too.
    void whatTheNextRunHasNotIsPassedOver() {
        setUpReader();
        {
            auto first = startAndShow();
            QVERIFY(first);
            first->parts().tree->expand(node(*first, 2));
            click(*first, node(*first, 2, 0));
            QVERIFY(closeConfirmed(*first));
        }
        writeFileAtomic(dir->file("RoomList.TXT"), "  1. SALON    : talk\r\n  3. QA\r\n");
        writeFileAtomic(dir->file("rbbs" + todayStamp() + ".log"),
                        boardArticle("SALON", "0121", "QQ1ABC", "Meeting", {"first", "-----"}));
        auto second = startAndShow();
        QVERIFY(second);
        QTreeView* tree = second->parts().tree;
        for (int room = 0; room < 3; ++room) QVERIFY(!tree->isExpanded(node(*second, room)));
        QVERIFY(!tree->currentIndex().parent().isValid());  // no article chosen
        QCOMPARE(second->parts().viewer->toPlainText(), QString());
    }

    void aDamagedStateFileIsPassedOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\xff\x01mirview", 10);
        QTest::newRow("cut short") << QByteArray("mirview window 1\r\ngeometry 5 5 900 ");
        QTest::newRow("bad size") << QByteArray("mirview window 1\r\ngeometry 5 5 -900 700 0\r\nsplitter 300 300\r\n");
    }

    void aDamagedStateFileIsPassedOver() {
        QFETCH(QByteArray, content);
        setUpReader();
        std::filesystem::create_directories(stateHome->file("mirview"));
        writeFileAtomic(statePath(), content.toStdString());
        auto form = startAndShow();
        QVERIFY(form);
        QCOMPARE(form->size(), QSize(526, 437));
        QCOMPARE(treePanel(*form)->height(), 81);
        QVERIFY(!form->parts().tree->isExpanded(node(*form, 1)));
        // And the next close writes a sound one in its place.
        QVERIFY(closeConfirmed(*form));
        QVERIFY(readWindowState(stateHome->file("mirview/")));
    }

    // A taller or shorter window keeps the tree's share of the panels; back at its height, the
    // bar is where it was.
    void aResizedWindowKeepsTheTreesShare() {
        setUpReader();
        auto form = startAndShow();
        QVERIFY(form);
        dragBar(*form, 60);
        const int tree = treePanel(*form)->height();
        const int panels = tree + viewPanel(*form)->height();
        QCOMPARE(tree, 141);
        const QSize start = form->size();
        for (const int change : {200, -150, 400, 0}) {
            form->resize(start.width(), start.height() + change);
            QTRY_COMPARE(treePanel(*form)->height() + viewPanel(*form)->height(), panels + change);
            const double share = double(tree) / panels;
            QVERIFY2(qAbs(treePanel(*form)->height() - share * (panels + change)) <= 1.0,
                     qPrintable(QStringLiteral("%1 of %2").arg(treePanel(*form)->height()).arg(panels + change)));
        }
        QCOMPARE(treePanel(*form)->height(), tree);
    }
};

QTEST_MAIN(WindowMemoryTest)
#include "WindowMemoryTest.moc"
