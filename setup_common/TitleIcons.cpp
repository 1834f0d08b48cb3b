/*
 * Supplies the title pictures as square pixmaps of one shared size, one painted here and one taken
 * from the program icon.
 */
#include "setup_common/TitleIcons.h"
#include "common/gui/ProgramIcon.h"

#include <QFont>
#include <QPainter>

namespace {
constexpr int Size = 48;

QPixmap Blank()
{
    QPixmap p(Size, Size);
    // A new QPixmap has undefined contents, so it is cleared before painting.
    p.fill(Qt::transparent);
    return p;
}
}  // namespace

QPixmap VantaTitleIcon()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 2));
    p.setBrush(QColor(0x00, 0x80, 0x80));
    // The inset of 3 keeps the 2-pixel outline inside the pixmap's edges.
    p.drawRoundedRect(QRectF(3, 3, Size - 6, Size - 6), 6, 6);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(QColor(0xff, 0xff, 0x00));
    p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

QPixmap MessageTitleIcon() { return ProgramIconPixmap(Size); }
