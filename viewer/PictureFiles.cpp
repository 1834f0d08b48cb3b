#include "viewer/PictureFiles.h"

#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

using namespace platform;

QImage ReadPicture(const QString& pictureDir, const QString& fileName)
{
    if (fileName.contains(u'\\') || fileName.contains(u'/') || fileName.contains(u':'))
        return {};
    try {
        QByteArray bytes = ReadWholeFile(pictureDir + fileName);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Read as its name says first: guessing from the contents loads every image plugin
        // (and libjpeg) at each note's start. A file that is not what its name says is still
        // read by its contents.
        QImageReader named(&buffer, QFileInfo(fileName).suffix().toLatin1());
        named.setAutoDetectImageFormat(false);
        QImage image = named.read();
        if (image.isNull()) {
            buffer.seek(0);
            image = QImageReader(&buffer).read();
        }
        return image;
    } catch (const RunError&) {
        return {};
    }
}
