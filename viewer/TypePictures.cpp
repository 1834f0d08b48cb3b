/*
 * Draws the sign of a message type in code, once as a picture and once as an icon. DrawTypePicture
 * and DrawTypeIcon prepare the image and its ground, then hand a painter to DrawSign, which scales
 * it, takes the type's colour and picks the sign by the type's number. Each sign sets its own pen
 * and brush first, as a painter keeps whatever was set last. Later shapes cover earlier ones, so
 * the order of the calls is part of the drawing.
 */
#include "viewer/TypePictures.h"

#include "viewer/NoteType.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

const QColor NoteYellow(255, 255, 0);

// Signs are drawn on a 100 x 100 grid and scaled to the image.
void DrawBoldText(QPainter& p, const QRectF& box, const QString& text, const QColor& colour,
                  int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is in grid units, as the painter is already scaled: 62 comes out as 31 pixels in
    // the 50 pixel picture.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

void DrawInformation(QPainter& p, const QColor& c)
{
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(c);
    p.drawEllipse(QRectF(6, 6, 88, 88));
    // The white dot and bar of the "i" have no outline; the black pen of the disc would otherwise
    // frame them.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(42, 18, 16, 16));
    p.drawRoundedRect(QRectF(42, 40, 16, 42), 4, 4);
}

void DrawTelephone(QPainter& p, const QColor& c)
{
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    // The set: a body widening to the bottom.
    QPainterPath body;
    body.moveTo(22, 48);
    body.lineTo(78, 48);
    body.lineTo(92, 92);
    body.lineTo(8, 92);
    body.closeSubpath();
    p.drawPath(body);
    // The handset lying across the top.
    QPainterPath handset;
    handset.moveTo(6, 40);
    // The curve does not reach its control points: its top lies at y = (40 + 3*8 + 3*8 + 40) / 8 =
    // 16. The inner curve below peaks at 27.5, which leaves the handle 11.5 units thick in the
    // middle.
    handset.cubicTo(10, 8, 90, 8, 94, 40);
    handset.lineTo(74, 44);
    handset.lineTo(70, 32);
    handset.cubicTo(56, 26, 44, 26, 30, 32);
    handset.lineTo(26, 44);
    handset.closeSubpath();
    p.drawPath(handset);
    // The dial.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 70), 15, 15);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(50, 70), 4, 4);
}

void DrawWarning(QPainter& p, const QColor& c)
{
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    const QPointF triangle[] = {{50, 5}, {96, 92}, {4, 92}};
    p.drawPolygon(triangle, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(44, 30, 12, 38), 4, 4);
    p.drawEllipse(QRectF(43, 73, 14, 14));
}

void DrawReminder(QPainter& p, const QColor& c)
{
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(c);
    // Two bells and the legs of an alarm clock.
    p.drawEllipse(QRectF(4, 6, 30, 30));
    p.drawEllipse(QRectF(66, 6, 30, 30));
    p.drawLine(QPointF(26, 84), QPointF(16, 96));
    p.drawLine(QPointF(74, 84), QPointF(84, 96));
    // Drawn after the bells to cover their inner parts: the centres are about 44 units apart, less
    // than the radii 38 and 15 together.
    p.drawEllipse(QRectF(12, 14, 76, 76));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(22, 24, 56, 56));
    // Hands at ten past ten.
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 52), QPointF(50, 32));
    p.drawLine(QPointF(50, 52), QPointF(64, 60));
}

void DrawUrgent(QPainter& p, const QColor& c)
{
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(c);
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at half a step, 22.5 degrees, gives the octagon level and upright sides instead
        // of a corner on top. The first and last corners both lie at x = 50 + 46 * cos(22.5) =
        // 92.5 and form the right side.
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * i);
        octagon << QPointF(50 + 46 * qCos(angle), 50 + 46 * qSin(angle));
    }
    p.drawPolygon(octagon);
    DrawBoldText(p, QRectF(0, 0, 100, 100), QStringLiteral("!!"), Qt::white, 62);
}

void DrawSign(QPainter& p, const MessageType& type, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Everything drawn from here on is in grid units, pen widths too: a pen of 3 becomes 1.5
    // pixels in the picture and 0.96 in the icon.
    p.scale(size / 100.0, size / 100.0);
    const QColor c = HeadingColour(type);
    switch (type.number) {
    case 1: DrawTelephone(p, c); break;
    case 2: DrawWarning(p, c); break;
    case 3: DrawReminder(p, c); break;
    case 4: DrawUrgent(p, c); break;
    // Takes number 0 and every number without a sign of its own, so a type added to the table
    // still gets a picture.
    default: DrawInformation(p, c); break;
    }
}

}  // namespace

QImage DrawTypePicture(const MessageType& type)
{
    QImage image(TypePictureSize, TypePictureSize, QImage::Format_RGB32);
    image.fill(NoteYellow);
    QPainter p(&image);
    DrawSign(p, type, TypePictureSize);
    return image;
}

QImage DrawTypeIcon(const MessageType& type)
{
    QImage image(TypeIconSize, TypeIconSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground has to be filled before the sign is
    // drawn; the ARGB format lets it stay transparent around the sign.
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawSign(p, type, TypeIconSize);
    return image;
}

// Type number 0 falls to the default sign in DrawSign, here and for the icon.
QImage DefaultNotePicture() { return DrawTypePicture(MessageTypeByNumber(0)); }

QImage DefaultNoteIcon() { return DrawTypeIcon(MessageTypeByNumber(0)); }
