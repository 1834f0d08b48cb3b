#pragma once
// The suite's program picture, drawn by the programs themselves: a pinned yellow note pad headed
// MESSAGE with coloured lines. The client's window icon and the setup programs' title windows
// show it.
#include <QIcon>
#include <QPixmap>

QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();
