// Writes the type pictures (MESSINFO.BMP ...), type icons (POSTinfo.ICO ...) and the client's
// PNG icon (VANTAMSG.PNG) into the kit folder, and, given a second folder, the program icon at
// the icon theme's sizes (SIZExSIZE/apps/vantamsg.png) for the installed desktop entries.
#include "viewer/TypePictures.h"

#include "common/MessageTypes.h"
#include "common/gui/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

static bool Write(const QImage& image, const QString& path, const char* format)
{
    QImageWriter writer(path, format);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // fonts for the signs drawn with text
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <kit folder> [<icon theme folder>]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int i = 0; i < MessageTypeCount; ++i) {
        const MessageType& type = MessageTypeByNumber(i);
        const QString code = QString::fromLatin1(type.code);
        ok = Write(DrawTypePicture(type), folder.filePath(QString::fromLatin1(type.picture)), "bmp")
             && ok;
        ok = Write(DrawTypeIcon(type), folder.filePath(ViewerIconName(code)), "ico") && ok;
    }
    ok = Write(ProgramIconPixmap(128).toImage(), folder.filePath(QStringLiteral("VANTAMSG.PNG")),
               "png")
         && ok;
    if (argc == 3) {
        const QDir theme(QString::fromLocal8Bit(argv[2]));
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString dir = QStringLiteral("%1x%1/apps").arg(size);
            ok = theme.mkpath(dir)
                 && Write(ProgramIconPixmap(size).toImage(),
                          theme.filePath(dir + QStringLiteral("/vantamsg.png")), "png")
                 && ok;
        }
    }
    return ok ? 0 : 1;
}
