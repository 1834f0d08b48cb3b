// Writes the type pictures (MESSINFO.BMP ...) and type icons (POSTinfo.ICO ...) into a folder.
#include "viewer/TypePictures.h"

#include "common/MessageTypes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

static bool Write(const QImage& image, const QString& path, const char* format)
{
    QImageWriter writer(path, format);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);   // fonts for the signs drawn with text
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int i = 0; i < MessageTypeCount; ++i) {
        const MessageType& type = MessageTypeByNumber(i);
        const QString code = QString::fromLatin1(type.code);
        ok = Write(DrawTypePicture(type), folder.filePath(QString::fromLatin1(type.picture)), "bmp") && ok;
        ok = Write(DrawTypeIcon(type), folder.filePath(ViewerIconName(code)), "ico") && ok;
    }
    return ok ? 0 : 1;
}
