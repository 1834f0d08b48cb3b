#pragma once
// The suite's program picture, drawn by the programs themselves: a pinned yellow note pad headed
// MESSAGE with coloured lines. The client's window icon and the setup programs' title windows
// show it.
#include <QIcon>
#include <QPainter>
#include <QPixmap>

// A picture drawn on a 32 x 32 grid by `draw(QPainter&)`, scaled to `size` pixels.
template <class Draw> QPixmap DrawnPicture(int size, Draw draw)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    return pm;
}

QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();
