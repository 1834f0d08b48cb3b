#include "viewer/PictureFiles.h"

#include "platform/DosPath.h"
#include "platform/RunError.h"

#include <QFileInfo>
#include <QImageReader>

using namespace platform;

QImage ReadPicture(const QString& pictureDir, const QString& fileName)
{
    if (fileName.contains(u'\\') || fileName.contains(u'/') || fileName.contains(u':'))
        return {};
    try {
        const QString path = HostPath(pictureDir + fileName, true);
        // Read as its name says first: guessing from the contents loads every image plugin
        // (and libjpeg) at each note's start. A file that is not what its name says is still
        // read by its contents.
        QImageReader named(path, QFileInfo(path).suffix().toLatin1());
        named.setAutoDetectImageFormat(false);
        QImage image = named.read();
        if (image.isNull())
            image = QImageReader(path).read();
        return image;
    } catch (const RunError&) {
        return {};
    }
}
