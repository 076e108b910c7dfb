/*
 * Paints each picture anew on every call and returns it as a pixmap, keeping no state between
 * calls. Most start from a transparent canvas, set a pen and then draw shapes directly or through
 * envelope and antenna. Those two helpers draw with the pen the caller has set and scale to the
 * rectangle given, so one shape serves several sizes.
 */
#include "resources/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace mirview::pictures {

namespace {

QPixmap canvas(int w, int h) {
    QPixmap pixmap(w, h);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Leaves the painter's brush set to the paper colour.
void envelope(QPainter& p, const QRectF& r, const QColor& paper) {
    p.setBrush(paper);
    p.drawRect(r);
    QPolygonF flap;
    // The flap's tip lies 60% down the rectangle: for the toolbar's, from y 6 with height 12, at
    // 13.2. The line is left open, as the rectangle already draws the top edge.
    flap << r.topLeft() << QPointF(r.center().x(), r.center().y() + r.height() * 0.1) << r.topRight();
    p.drawPolyline(flap);
}

void antenna(QPainter& p, const QRectF& r) {
    const QPointF base(r.center().x(), r.bottom());
    // The mast stops 30% below the top to leave room for the waves. In the About picture's
    // rectangle (6, 4, 36, 40) it runs from (24, 44) up to (24, 16).
    const QPointF top(r.center().x(), r.top() + r.height() * 0.3);
    p.drawLine(base, top);
    p.drawLine(QPointF(r.left() + r.width() * 0.25, r.bottom()), top);
    p.drawLine(QPointF(r.right() - r.width() * 0.25, r.bottom()), top);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        const qreal d = r.width() * 0.15 * i;
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so each
        // wave spans 30 to 150 degrees, centred above the mast. A width of 36 gives radii of 5.4
        // and 10.8.
        p.drawArc(QRectF(top.x() - d, top.y() - d, 2 * d, 2 * d), 30 * 16, 120 * 16);
    }
}

}  // namespace

QPixmap toolButton(Tool tool) {
    QPixmap pixmap = canvas(24, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 90), 1.2));
    // There is no default case: a Tool without a case of its own would give an empty, transparent
    // button.
    switch (tool) {
        case Tool::Open:
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(3, 8, 18, 12));
            p.drawRect(QRectF(3, 6, 8, 3));
            break;
        case Tool::Mail:
            envelope(p, QRectF(3, 6, 18, 12), QColor(250, 250, 240));
            break;
        case Tool::Members:
            p.setBrush(QColor(120, 170, 230));
            p.drawEllipse(QRectF(4, 4, 7, 7));
            p.drawEllipse(QRectF(13, 4, 7, 7));
            // Half an ellipse closed by a flat edge: the box reaches y 24, but the painting ends
            // at its middle, y 18.
            p.drawChord(QRectF(2, 12, 11, 12), 0, 180 * 16);
            p.drawChord(QRectF(11, 12, 11, 12), 0, 180 * 16);
            break;
        case Tool::Edit:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 3, 13, 18));
            // Gives three lines, at y 7, 11 and 15.
            for (int y = 7; y <= 17; y += 4) p.drawLine(QPointF(6, y), QPointF(15, y));
            p.setBrush(QColor(230, 120, 60));
            p.drawPolygon(QPolygonF() << QPointF(14, 19) << QPointF(21, 8) << QPointF(23, 10) << QPointF(16, 21));
            break;
        case Tool::Write:
            p.setBrush(QColor(250, 250, 240));
            p.drawRect(QRectF(3, 5, 18, 14));
            // Changed only after the sheet is drawn, so the sheet keeps the thin outline and the
            // plus sign is thick and red.
            p.setPen(QPen(QColor(200, 40, 40), 2));
            p.drawLine(QPointF(7, 12), QPointF(17, 12));
            p.drawLine(QPointF(12, 7), QPointF(12, 17));
            break;
        case Tool::Settings:
            p.setBrush(QColor(170, 170, 180));
            p.drawEllipse(QRectF(4, 4, 16, 16));
            // The hole is painted white, so the toolbar does not show through it.
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(9, 9, 6, 6));
            break;
        case Tool::NextUnread:
            // A page with an arrow down to the next one.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 3, 12, 16));
            p.setBrush(QColor(60, 150, 80));
            // The shaft starts on the page's right edge, x 15, and the head widens to 12 to 22
            // before its tip at (17, 21).
            p.drawPolygon(QPolygonF() << QPointF(15, 9) << QPointF(19, 9) << QPointF(19, 15) << QPointF(22, 15)
                                      << QPointF(17, 21) << QPointF(12, 15) << QPointF(15, 15));
            break;
    }
    return pixmap;
}

QPixmap toolbarBackground(int width, int height) {
    // At least one pixel each way, because a pixmap of zero size is null and cannot be painted on.
    // The fill covers it all, so no transparent canvas is needed.
    QPixmap pixmap(qMax(1, width), qMax(1, height));
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(236, 236, 244));
    gradient.setColorAt(1, QColor(200, 204, 222));
    p.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

QPixmap aboutPicture() {
    QPixmap pixmap = canvas(48, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), 2));
    antenna(p, QRectF(6, 4, 36, 40));
    return pixmap;
}

QPixmap wizardPicture(int page) {
    // Measures below are fractions of this size: on page 5 the envelope becomes (4, 10, 32, 20)
    // within 40 by 40.
    const int size = page == 1 ? 120 : 40;
    QPixmap pixmap = canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), page == 1 ? 3 : 1.5));
    if (page == 1 || page == 4) {
        antenna(p, QRectF(size * 0.1, size * 0.05, size * 0.8, size * 0.9));
    } else if (page == 2) {
        p.setBrush(QColor(250, 240, 200));
        p.drawRoundedRect(QRectF(size * 0.1, size * 0.3, size * 0.8, size * 0.4), 4, 4);
    } else if (page == 5 || page == 7) {
        envelope(p, QRectF(size * 0.1, size * 0.25, size * 0.8, size * 0.5), QColor(250, 250, 240));
    } else {
        // Pages 3 and 6 come here, as does any number not named above.
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(size * 0.1, size * 0.3, size * 0.8, size * 0.55));
    }
    return pixmap;
}

QPixmap mailPicture() {
    QPixmap pixmap = canvas(64, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 90), 1.5));
    envelope(p, QRectF(4, 6, 56, 36), QColor(250, 250, 240));
    return pixmap;
}

QPixmap programIcon() {
    QPixmap pixmap = canvas(64, 64);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(236, 236, 244));
    // No outline for the tile; a pen must be set again before the antenna, whose lines would
    // otherwise not appear.
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setPen(QPen(QColor(30, 60, 120), 3));
    antenna(p, QRectF(10, 6, 44, 52));
    return pixmap;
}

}  // namespace mirview::pictures
