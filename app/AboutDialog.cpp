/*
 * Paints a block of credit lines that a timer moves up one pixel per tick, and sets it in a modal
 * box above a picture, a version label and the OK button. Showing the dialog starts the timer;
 * each tick advances the offset and requests a repaint, and painting derives every line's place
 * from that offset alone. The version label stays empty until setVersionText is called, which
 * MainWindow does before it runs the dialog.
 */
#include "app/AboutDialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "resources/Pictures.h"
#include "ui/common/ProgramFont.h"

namespace mirview {

Marquee::Marquee(const QStringList& lines, QWidget* parent) : QWidget(parent), lines_(lines), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("Marquee1"));
    setFont(programFont(QStringLiteral("Terminal"), 10));
    setMinimumSize(260, 110);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, &Marquee::step);
}

void Marquee::start() {
    // Called on every show of the dialog; starting an active QTimer again would restart its
    // current interval.
    if (!timer_->isActive()) timer_->start();
}

bool Marquee::running() const { return timer_->isActive(); }

int Marquee::cycleHeight() const {
    // The block's height plus the panel's: the distance from just below the bottom edge to wholly
    // past the top. With 9 lines of 14 pixels in a panel 110 high, that is 9 * 14 + 110 = 236
    // steps, about 9.4 seconds at 40 ms each.
    return QFontMetrics(font()).lineSpacing() * static_cast<int>(lines_.size()) + height();
}

void Marquee::step() {
    // The height is measured afresh at each step, so a resize or font change takes effect at once;
    // qMax keeps the divisor from being zero.
    offset_ = (offset_ + 1) % qMax(1, cycleHeight());
    update();
}

void Marquee::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 24, 48));
    p.setPen(QColor(220, 230, 255));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle given, so it is
    // shrunk by one to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(font());
    // y is a baseline. At offset 0 the first line's top lies exactly at the panel's bottom edge,
    // so the wrap back to 0 shows no jump.
    int y = height() - offset_ + metrics.ascent();
    for (const QString& line : lines_) {
        p.drawText(QRect(0, y - metrics.ascent(), width(), metrics.lineSpacing()),
                   Qt::AlignHCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    // With CustomizeWindowHint only the hints named here apply, so no close button is requested.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    const QStringList credits{QStringLiteral("ミルカログビュワー"),
                              QStringLiteral("MView 1.00"),
                              QString(),
                              QStringLiteral("パケット通信 RBBS の"),
                              QStringLiteral("ログを読み、書き込みを作り、"),
                              QStringLiteral("RBBS から最新未読を読み出します。"),
                              QString(),
                              QStringLiteral("サポートはプロジェクトの"),
                              QStringLiteral("課題一覧でどうぞ。")};
    marquee_ = new Marquee(credits, this);
    // The scrolling lines are painted, so a screen reader gets them whole as the description.
    marquee_->setAccessibleName(QStringLiteral("クレジット"));
    marquee_->setAccessibleDescription(credits.join(u'\n'));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(pictures::aboutPicture());
    picture->setAccessibleName(QStringLiteral("アンテナの絵"));
    picture->setAccessibleDescription(QStringLiteral("ミルカログビュワーの絵"));
    versionLabel_ = new QLabel(this);
    versionLabel_->setObjectName(QStringLiteral("Label1"));
    versionLabel_->setTextFormat(Qt::PlainText);
    QFont italic(QStringLiteral("Times New Roman"));
    italic.setItalic(true);
    versionLabel_->setFont(italic);
    auto* ok = new QPushButton(QStringLiteral("了解"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(picture);
    pictureColumn->addWidget(versionLabel_);
    bottom->addLayout(pictureColumn);
    bottom->addStretch();
    bottom->addWidget(ok, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(marquee_);
    layout->addLayout(bottom);
}

void AboutDialog::setVersionText(const QString& text) { versionLabel_->setText(text); }

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    marquee_->start();
}

}  // namespace mirview
