// Qt's own texts in Japanese: the translation installed whatever the locale, the standard
// buttons, and the context menus of the viewer and of a line edit.

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "ui/common/QtTranslations.h"

using namespace mirview;

namespace {

QString qtJapaneseFile() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
}

// A text a Japanese user reads: it holds kana or kanji.
bool isJapanese(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x3040 && c.unicode() <= 0x9fff) return true;
    }
    return false;
}

// The action texts of a menu, separators left out.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) texts << action->text();
    }
    return texts;
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QFileInfo::exists(qtJapaneseFile()))
            QSKIP(qPrintable(
                QStringLiteral("%1 is not installed (Debian package qt6-translations-l10n)").arg(qtJapaneseFile())));
        // The program's interface is Japanese for every user: an English locale changes nothing.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    }

    void standardTextsAreJapanese_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::newRow("cancel button") << "QPlatformTheme"
                                       << "Cancel";
        QTest::newRow("open button") << "QPlatformTheme"
                                     << "Open";
        QTest::newRow("font dialog title") << "QFontDialog"
                                           << "Select Font";
        QTest::newRow("file dialog file name") << "QFileDialog"
                                               << "File &name:";
    }
    void standardTextsAreJapanese() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        const QString text = QCoreApplication::translate(qPrintable(context), qPrintable(source));
        QVERIFY2(isJapanese(text), qPrintable(text));
    }

    void messageBoxButtonsAreJapanese() {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QVERIFY(isJapanese(buttons.button(QDialogButtonBox::Cancel)->text()));
    }

    void contextMenusAreJapanese_data() {
        QTest::addColumn<bool>("viewer");
        QTest::newRow("viewer") << true;
        QTest::newRow("line edit") << false;
    }
    void contextMenusAreJapanese() {
        QFETCH(bool, viewer);
        QPlainTextEdit text;
        QLineEdit line;
        std::unique_ptr<QMenu> menu;  // a child of the widget: goes before it
        if (viewer) {
            // The article viewer: read-only text, so the menu offers copy and select all.
            text.setReadOnly(true);
            text.setPlainText(QStringLiteral("本文"));
            text.selectAll();
            menu.reset(text.createStandardContextMenu());
        } else {
            line.setText(QStringLiteral("JA1ABC"));
            menu.reset(line.createStandardContextMenu());
        }
        const QStringList texts = actionTexts(*menu);
        QVERIFY(!texts.isEmpty());
        for (const QString& entry : texts) QVERIFY2(isJapanese(entry), qPrintable(texts.join(u'/')));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
