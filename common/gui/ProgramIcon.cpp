/*
 * Paints the program picture from plain shapes and delivers it as a pixmap or an icon.
 * DrawProgramIcon works from back to front, so the order of shadow, pad, band, lines and pin
 * decides what covers what. DrawnPicture scales its grid to the wanted size.
 */
#include "common/gui/ProgramIcon.h"

#include <QFont>
#include <QPainter>

namespace {

void Pen(QPainter& p, const QColor& c, qreal width = 1.0)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Drawn on a 32 x 32 grid.
void DrawProgramIcon(QPainter& p)
{
    // The pad, with a shadow so it stands off the desktop.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(6, 5, 24, 26));
    Pen(p, QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(QRectF(4, 3, 24, 26));
    // The heading band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    // The band starts half a unit inside the pad, so the inner edge of the one-unit outline stays
    // visible.
    p.drawRect(QRectF(4.5, 8, 23, 6));
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size counts in grid units, so the heading grows with the picture.
    f.setPixelSize(5);
    f.setBold(true);
    f.setStretch(QFont::SemiCondensed);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 8, 24, 6), Qt::AlignCenter, QStringLiteral("MESSAGE"));
    const QColor lines[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255),
                            QColor(255, 0, 255)};
    // The lines lie at 17.5, 20.5, 23.5 and 26.5, above the pad's lower edge at 29.
    for (int i = 0; i < 4; ++i) {
        Pen(p, lines[i], 1.2);
        p.drawLine(QPointF(7, 17.5 + i * 3), QPointF(25, 17.5 + i * 3));
    }
    // The pin.
    Pen(p, QColor(80, 80, 80), 1.2);
    p.drawLine(QPointF(16, 5), QPointF(16, 8.5));
    Pen(p, QColor(120, 0, 0));
    p.setBrush(QColor(230, 0, 0));
    p.drawEllipse(QPointF(16, 3.5), 2.8, 2.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 180, 180));
    p.drawEllipse(QPointF(15.1, 2.6), 0.9, 0.9);
}

}  // namespace

QPixmap ProgramIconPixmap(int size) { return DrawnPicture(size, DrawProgramIcon); }

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is painted afresh instead of being scaled from one bitmap.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}
