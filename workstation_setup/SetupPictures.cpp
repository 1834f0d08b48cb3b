/*
 * Paints two square icons that scale with size. Each function works in units of size / 32, so its
 * coordinates read as positions on a 32 by 32 grid. Later shapes cover earlier ones, so the
 * drawing order matters.
 */
#include "workstation_setup/SetupPictures.h"

#include <QFont>
#include <QPainter>

QPixmap MessagePicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 32.0;
    const QRectF pad(4 * u, 5 * u, 24 * u, 25 * u);
    p.setPen(QPen(Qt::black, u));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(pad);
    // Heading band.
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(pad.left(), pad.top(), pad.width(), 7 * u));
    QFont f;
    // int() cuts the fraction, and the minimum keeps small pictures from getting a tiny or zero
    // font: size 16 gives 5 * u = 2.5, cut to 2, so 4 is used.
    f.setPixelSize(qMax(4, int(5 * u)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(pad.left(), pad.top(), pad.width(), 7 * u), Qt::AlignCenter,
               QStringLiteral("MESSAGE"));
    // Written lines in the message type colours.
    const QColor lines[] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 160, 0),
                            QColor(255, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(lines[i], 1.5 * u));
        // At size 32 the lines fall at y = 16, 20.5, 25 and 29.5, just above the pad's bottom edge
        // at 30.
        const qreal y = pad.top() + (11 + 4.5 * i) * u;
        p.drawLine(QPointF(pad.left() + 3 * u, y), QPointF(pad.right() - 3 * u, y));
    }
    // The pin.
    p.setPen(QPen(Qt::black, u));
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QPointF(16 * u, 4 * u), 3 * u, 3 * u);
    return pm;
}

QPixmap VantaPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 32.0;
    p.setPen(QPen(Qt::black, u));
    p.setBrush(QColor(0, 255, 255));
    p.drawEllipse(QRectF(3 * u, 3 * u, 26 * u, 26 * u));
    QFont f;
    // At size 32 the font is 20 pixels; at size 8 it would be 5, so the minimum of 6 applies.
    f.setPixelSize(qMax(6, int(20 * u)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRectF(3 * u, 3 * u, 26 * u, 26 * u), Qt::AlignCenter, QStringLiteral("V"));
    return pm;
}
