#include "viewer/ShowRecord.h"

#include "viewer/NoteKeeping.h"
#include "viewer/NoteType.h"
#include "viewer/ViewerMessages.h"
#include "viewer/vesk.h"

#include "common/Constants.h"
#include "common/ViewerContract.h"
#include "common/MessageRecord.h"
#include "common/MessageTypes.h"
#include "platform/Dde.h"
#include "platform/DosPath.h"
#include "platform/Files.h"
#include "platform/RunError.h"
#include "ui_vesk.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIcon>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>

using namespace platform;

namespace {

// The image in a DOS file, or a null image when the file is missing or no picture. A code that
// holds a path character never names a file of the picture directory, so it is not looked up.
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

// Nine "@@" end a whole record; a shorter one would lose whatever its fields did not take.
bool IsWholeRecord(const QString& record)
{
    // Counted as the fields are split, from the left and without overlaps ("@@@@" is two).
    const QString separator = QStringLiteral("@@");
    int ends = 0;
    for (qsizetype at = record.indexOf(separator); at >= 0 && ends < MessageFieldCount;
         at = record.indexOf(separator, at + separator.size()))
        ++ends;
    return ends == MessageFieldCount;
}

void SetHeading(vesk& note, const MessageType& type)
{
    note.form()->HeaderLabel->setText(QString::fromLatin1(type.heading));
    QPalette palette = note.form()->HeaderLabel->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, HeadingColour(type));
    note.form()->HeaderLabel->setPalette(palette);
}

}  // namespace

// Shown once the poke that brought the record has been answered: a box waiting for its OK inside
// the poke would hold the client (busy with its own locked user record) until its link times
// out, and it would take the delivered record for a failed one. The boxes come one after the
// other: the next one only once the person has closed the one before.
void ReportAfterPoke(vesk& note, const QString& text)
{
    note.WaitingReports << text;
    if (note.WaitingReports.size() > 1 || note.ShowingReports)
        return;
    QMetaObject::invokeMethod(
        &note,
        [&note] {
            note.ShowingReports = true;
            while (!note.WaitingReports.isEmpty()) {
                ShowViewerMessage(note.WaitingReports.first());
                note.WaitingReports.removeFirst();
            }
            note.ShowingReports = false;
        },
        Qt::QueuedConnection);
}

void LoadTypePictures(vesk& note, const QString& code)
{
    const QString& dir = note.Tokens.PictureDir;
    // A path longer than any file system takes comes only from a broken record; a box cannot
    // lay out a megabyte of it.
    constexpr qsizetype LongestShownPath = 260;
    QString path = dir + ViewerPictureName(code);
    if (path.size() > LongestShownPath)
        path = path.left(LongestShownPath) + QStringLiteral("...");
    const QString failure = QStringLiteral("Error loading Icon or Bitmap file") + CR + path;
    const QImage picture = ReadPicture(dir, ViewerPictureName(code));
    if (picture.isNull())
        ReportAfterPoke(note, failure);
    else
        note.form()->Posthead->setPixmap(QPixmap::fromImage(picture));
    const QImage icon = ReadPicture(dir, ViewerIconName(code));
    if (icon.isNull())
        ReportAfterPoke(note, failure);
    else
        note.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void ShowRecord(vesk& note)
{
    Ui::vesk& form = *note.form();
    const QString record = form.sendtext->text();
    if (record.isEmpty())
        return;
    const QString& number = note.Tokens.NoteNumber;
    if (note.Dde)
        note.Dde->SetTopic(ViewerContract::ShownTopic(number));
    QString caption = QStringLiteral("Message ") + number + QStringLiteral(" - ");
    note.setWindowTitle(caption);

    const MessageFields f = SplitMessageRecord(record);
    if (const MessageType* type = NoteTypeByCode(f.typeCode)) {
        SetHeading(note, *type);
        if (f.typeCode == QLatin1String("tele"))
            form.takenlab->setVisible(true);
    }
    LoadTypePictures(note, f.typeCode);

    form.ToField->setText(f.to);
    form.FromField->setText(f.from);
    form.InTel->setText(f.telephone);
    form.inext->setText(f.extension);
    form.DateField->setText(f.date);
    form.TimeField->setText(f.time);
    form.TakenField->setText(f.takenBy);
    // A record cut short shows as it arrived, so that the person can still read it; no client
    // stores more than a message file's data area, so anything longer is shown cut.
    QString text = f.text;
    if (!IsWholeRecord(record))
        text = record.size() > LastPosition ? record.left(LastPosition) + QStringLiteral("...")
                                            : record;
    form.messbox->setPlainText(text);
    // The box keeps its lines apart with LF only; the item gives the text as it arrived.
    if (note.Dde)
        note.Dde->SetItem(QLatin1String(ViewerContract::TextItem), text);

    // The desktop's task list shows the window's caption, so this is the program's title too.
    // (An application display name would be appended to the title of every other window, the
    // message boxes among them.)
    caption += form.TimeField->text().left(5);
    note.setWindowTitle(caption);

    form.sendtext->clear();
    NoteShown(note);
}
