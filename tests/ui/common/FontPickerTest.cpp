// The font picker of the font command: it offers the families with Japanese glyphs and starts
// on the current family, upright, whatever slant the font it is given has.

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <algorithm>

#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"

using namespace mirview;

Q_DECLARE_METATYPE(QFont::Style)

namespace {

// QFontDialog names none of its lists; the family list is the first it creates.
QStringList offeredFamilies(const QFontDialog& dialog) {
    const QList<QListView*> lists = dialog.findChildren<QListView*>();
    if (lists.isEmpty()) return {};
    const auto* model = qobject_cast<const QStringListModel*>(lists.front()->model());
    return model ? model->stringList() : QStringList{};
}

}  // namespace

class FontPickerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (japaneseFamilies().isEmpty())
            QSKIP("no font with Japanese glyphs is installed (Debian package fonts-ipafont-gothic)");
    }

    void offersOnlyJapaneseFamilies() {
        const QFont initial = programFont(QStringLiteral("SYSTEM"), 12);
        const std::unique_ptr<QFontDialog> dialog = createFontDialog(nullptr, initial);
        const QStringList offered = offeredFamilies(*dialog);
        QVERIFY(offered.contains(initial.family()));
        for (const QString& family : offered) {
            QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese), qPrintable(family));
        }
        for (const QString& family : japaneseFamilies()) {
            if (!QFontDatabase::isPrivateFamily(family)) QVERIFY2(offered.contains(family), qPrintable(family));
        }
    }

    void startsUprightOnTheCurrentFamily_data() {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QFont::Style>("slant");
        QTest::newRow("platform name") << "SYSTEM" << QFont::StyleNormal;
        QTest::newRow("platform name, italic") << "Terminal" << QFont::StyleItalic;
        QTest::newRow("installed family, oblique") << japaneseFamilies().constLast() << QFont::StyleOblique;
    }
    void startsUprightOnTheCurrentFamily() {
        QFETCH(QString, storedName);
        QFETCH(QFont::Style, slant);
        QFont initial = programFont(storedName, 14);
        initial.setStyle(slant);
        const std::unique_ptr<QFontDialog> dialog = createFontDialog(nullptr, initial);
        const QFont start = dialog->currentFont();
        QCOMPARE(start.family(), initial.family());
        QCOMPARE(start.pointSize(), 14);
        QCOMPARE(start.style(), QFont::StyleNormal);
        QVERIFY2(!QFontDatabase::italic(start.family(), start.styleName()), qPrintable(start.styleName()));
        QVERIFY(!start.styleName().contains(QStringLiteral("Oblique"), Qt::CaseInsensitive));
        QVERIFY(!start.styleName().contains(QStringLiteral("Italic"), Qt::CaseInsensitive));
    }

    // Families with slanted styles beside the upright ones (DejaVu's "Book" and "Oblique"): a
    // picker given the bare family would fall on its first style in the list.
    void uprightFontNamesTheUprightStyle() {
        int slantedFamilies = 0;
        for (const QString& family : QFontDatabase::families()) {
            const QStringList styles = QFontDatabase::styles(family);
            const bool slanted = std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
                return QFontDatabase::italic(family, style);
            });
            // A family that several foundries make is listed as "Family [Foundry]"; a stored font
            // name never is.
            if (!slanted || QFontDatabase::isPrivateFamily(family) || family.contains(u'[')) continue;
            ++slantedFamilies;
            QFont initial(family, 12);
            initial.setItalic(true);
            const QFont upright = uprightFont(initial);
            QCOMPARE(upright.family(), family);
            QVERIFY2(!QFontDatabase::italic(family, upright.styleName()), qPrintable(family));
            QFontDialog dialog;
            dialog.setOption(QFontDialog::DontUseNativeDialog);
            dialog.setCurrentFont(upright);
            QCOMPARE(dialog.currentFont().family(), family);
            QVERIFY2(!QFontDatabase::italic(family, dialog.currentFont().styleName()),
                     qPrintable(family + u' ' + dialog.currentFont().styleName()));
        }
        if (slantedFamilies == 0) QSKIP("no installed family has a slanted style");
    }
};

QTEST_MAIN(FontPickerTest)
#include "FontPickerTest.moc"
