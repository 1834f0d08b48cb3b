#pragma once
// The type pictures a note reads from its picture directory.
#include <QImage>
#include <QString>

// The image in a DOS file, or a null image when the file is missing or no picture. A name that
// holds a path character never names a file of the picture directory, so it is not looked up.
QImage ReadPicture(const QString& pictureDir, const QString& fileName);
