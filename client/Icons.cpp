/*
 * Paints the toolbar pictures and the counted program icon with QPainter instead of loading image
 * files. The toolbar routines work in coordinates from 0 to 32 and are handed to DrawnPicture with
 * the picture's size. Shapes are painted back to front, and pen and brush carry over from one to
 * the next, so the order of calls matters. CountedProgramIcon scales to the same 32-unit square
 * itself and paints a badge over the plain icon.
 */
#include "client/Icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {
const QColor NoteYellow(255, 255, 0);
const QColor PaleYellow(255, 255, 160);
const QColor Outline(0, 0, 0);

// Replaces only the pen; the brush stays as it was, so a caller sets the fill itself before a
// closed shape.
void Pen(QPainter& p, const QColor& c, qreal width = 1.0)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The colours are taken in turn by remainder, so the list must not be empty: DrawPost's three
// lines lie at 7, 10 and 13 in red, blue and red. The last colour stays in the pen, so an outline
// drawn next needs its own.
void Lines(QPainter& p, qreal left, qreal right, qreal top, qreal step, int count,
           const QList<QColor>& colours)
{
    for (int i = 0; i < count; ++i) {
        Pen(p, colours[i % colours.size()], 1.2);
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
    }
}

void DrawNewNote(QPainter& p)
{
    Pen(p, Outline);
    p.setBrush(NoteYellow);
    QPolygonF page{{6, 3}, {26, 3}, {26, 21}, {19, 29}, {6, 29}};
    p.drawPolygon(page);
    Lines(p, 9, 23, 9, 4, 3, {QColor(0, 0, 255)});
    // The turning corner.
    Pen(p, Outline);
    p.setBrush(PaleYellow);
    // Shares (26, 21) and (19, 29) with the page, so the flap's long side lies on the page's cut
    // edge.
    QPolygonF corner{{26, 21}, {19, 29}, {20, 22}};
    p.drawPolygon(corner);
}

void DrawPost(QPainter& p)
{
    // The note behind.
    Pen(p, Outline);
    p.setBrush(NoteYellow);
    p.drawRect(QRectF(11, 2, 17, 20));
    Lines(p, 14, 25, 7, 3, 3, {QColor(255, 0, 0), QColor(0, 0, 255)});
    // The envelope in front.
    Pen(p, Outline);
    p.setBrush(Qt::white);
    QRectF env(3, 14, 22, 15);
    p.drawRect(env);
    p.drawLine(env.topLeft(), QPointF(14, 23));
    p.drawLine(QPointF(14, 23), env.topRight());
    Pen(p, QColor(128, 128, 128));
    p.drawLine(env.bottomLeft(), QPointF(11, 22));
    p.drawLine(env.bottomRight(), QPointF(17, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawRect(QRectF(20, 16, 3, 3));
}

void DrawVanta(QPainter& p)
{
    Pen(p, QColor(90, 60, 20));
    p.setBrush(QColor(160, 110, 50));
    p.drawRect(QRectF(2, 4, 28, 25));
    p.setBrush(Qt::white);
    Pen(p, Outline, 0.8);
    p.drawRect(QRectF(4, 6, 24, 21));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 128, 0));
    p.drawText(QRectF(4, 6, 12, 7), Qt::AlignCenter, QStringLiteral("IN"));
    p.setPen(QColor(200, 0, 0));
    p.drawText(QRectF(16, 6, 12, 7), Qt::AlignCenter, QStringLiteral("OUT"));
    Pen(p, Outline, 0.8);
    p.drawLine(QPointF(16, 6), QPointF(16, 27));
    p.drawLine(QPointF(4, 13), QPointF(28, 13));
    // A marker on each row, in or out.
    p.setPen(Qt::NoPen);
    const qreal rows[] = {16, 20.5, 25};
    const bool in[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(in[i] ? QColor(0, 160, 0) : QColor(220, 0, 0));
        // Markers for in sit at x 10, the middle of the left column (4 to 16), those for out at
        // 22, the middle of the right one.
        p.drawEllipse(QPointF(in[i] ? 10 : 22, rows[i]), 1.8, 1.8);
    }
}

void DrawDateTime(QPainter& p)
{
    // The calendar page.
    Pen(p, Outline);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 3, 19, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 0));
    p.drawRect(QRectF(2.5, 3.5, 18, 5));
    Pen(p, Outline);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(2, 9, 19, 13), Qt::AlignCenter, QStringLiteral("19"));
    // The clock in front.
    p.setBrush(NoteYellow);
    p.drawEllipse(QPointF(22, 22), 8.5, 8.5);
    Pen(p, Outline, 1.5);
    p.drawLine(QPointF(22, 22), QPointF(22, 16));
    p.drawLine(QPointF(22, 22), QPointF(26, 24));
}

void DrawDropDown(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.drawPolygon(QPolygonF{{9, 12}, {23, 12}, {16, 21}});
}
}

QPixmap NewNotePicture() { return DrawnPicture(28, DrawNewNote); }
QPixmap PostPicture() { return DrawnPicture(26, DrawPost); }
QPixmap VantaPicture() { return DrawnPicture(26, DrawVanta); }
QPixmap DateTimePicture() { return DrawnPicture(26, DrawDateTime); }
QPixmap DropDownPicture() { return DrawnPicture(12, DrawDropDown); }

namespace {
void DrawCountBadge(QPainter& p, int count)
{
    const QString number = count > 99 ? QStringLiteral("99+") : QString::number(count);
    // Wider for more digits, so the number stays readable at 16 pixels.
    const qreal width = number.size() == 1 ? 18 : number.size() == 2 ? 22 : 28;
    // The right and bottom edges stay at 32, so a wider badge grows leftwards: 12 starts at x 10,
    // while 100 becomes 99+ and starts at 4.
    const QRectF badge(32 - width, 14, width, 18);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0xC0, 0x10, 0x10));
    // The radius is half the height, which makes the 18 by 18 badge of a single digit a full
    // circle.
    p.drawRoundedRect(badge, 9, 9);
    QFont font;
    font.setBold(true);
    font.setPixelSize(number.size() == 3 ? 11 : 14);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, number);
}
}

QIcon CountedProgramIcon(int count)
{
    const QIcon plain = ProgramIcon();
    if (count <= 0)
        return plain;
    QIcon counted;
    // The badge is painted anew for each size the icon offers, not shrunk from one picture. At 16
    // pixels the scale is 0.5, so the 18-unit badge is 9 pixels high.
    for (const QSize& size : plain.availableSizes()) {
        QPixmap pm = plain.pixmap(size);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size.width() / 32.0, size.height() / 32.0);
        DrawCountBadge(p, count);
        // Painting ends before the icon takes the pixmap, as the painter is still active on it
        // until then.
        p.end();
        counted.addPixmap(pm);
    }
    return counted;
}
