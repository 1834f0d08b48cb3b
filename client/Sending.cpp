/*
 * Fills, reads and sends the note form. NewMessage resets the form, ChooseReceiver puts the chosen
 * list row into SelectedUser, and SendComposedMessage joins the fields into ComposedRecord, checks
 * them, and then either opens the note in a viewer or passes it to SendToUser. The functions share
 * CurrentTypeCode, ComposedRecord and SelectedUser, so the type and receiver must be set before a
 * send. Rows of the receiver list must keep the same numbers as the entries of KnownUsers, since
 * SelectedUser is a row number.
 */
#include "client/Sending.h"
#include "ui_posend.h"

#include "client/ErrorBoxes.h"
#include "client/StorableInput.h"
#include "client/ViewerHandoff.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/MessageTypes.h"
#include "common/Utilities.h"
#include "platform/Clock.h"
#include "platform/DosPath.h"
#include "platform/Log.h"
#include "platform/Program.h"
#include "platform/RunError.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QPixmap>

using namespace platform;

namespace {
const QString MessageErrorTitle = QStringLiteral("Message Error");
const QString CR = QStringLiteral("\r");
const QString DeletedMark = QStringLiteral("(DEL)");
constexpr int TelephoneType = 1;

void LoadTypePicture(posend& w, const QString& file)
{
    const QString path = ProgramDir + file;
    QPixmap picture;
    bool loaded = false;
    // HostPath may throw; loaded then stays false, and the failure ends in the same box as a
    // picture that cannot be read.
    try {
        loaded = picture.load(HostPath(path));
    } catch (const RunError&) {
    }
    if (loaded) {
        w.form()->PostHead->setPixmap(picture);
    } else {
        // Without this the picture of the type shown before would stay beside the new heading.
        w.form()->PostHead->clear();
        ShowErrorBox({QStringLiteral("Error loading header Bitmap file") + CR + path, false});
    }
}
}

void SetMessageType(posend& w, int index)
{
    const MessageType& type = MessageTypeByNumber(index);
    w.form()->HeaderLabel->setText(QString::fromLatin1(type.heading));
    // The colour is padded to six hex digits, as a style sheet needs: a value of 128 becomes
    // #000080, not #80.
    w.form()->HeaderLabel->setStyleSheet(
        QStringLiteral("color: #%1;").arg(QBColorRgb(type.colour), 6, 16, QLatin1Char('0')));
    CurrentTypeCode = QString::fromLatin1(type.code);
    const bool telephone = type.number == TelephoneType;
    w.form()->takenlabel->setVisible(telephone);
    w.form()->takenfield->setVisible(telephone);
    LoadTypePicture(w, QString::fromLatin1(type.picture));
}

void NewMessage(posend& w)
{
    SetMessageType(w, 0);
    {
        // Selecting the option would run its Click (SetMessageType) a second time.
        QSignalBlocker quiet(w.MessHeader(0));
        w.MessHeader(0)->setValue(true);
    }
    // Must follow SetMessageType, which stores the code of type 0 in the same variable.
    CurrentTypeCode = QStringLiteral("info");
    w.form()->tofield->clear();
    w.form()->fromfield->clear();
    w.form()->intel->clear();
    w.form()->inext->clear();
    SetDateTimeFields(w);
    w.form()->takenfield->clear();
    w.form()->messbox->clear();
}

void SetDateTimeFields(posend& w)
{
    // One clock reading serves both fields, so a note begun at midnight cannot pair the old date
    // with the new time.
    const QDateTime now = Now();
    w.form()->datefield->setText(FormatDate(now.date()));
    w.form()->timefield->setText(FormatTime(now.time()));
}

MessageFields ComposedFields(const posend& w)
{
    MessageFields f;
    f.typeCode = CurrentTypeCode;
    f.to = w.form()->tofield->text();
    f.from = w.form()->fromfield->text();
    f.telephone = w.form()->intel->text();
    f.extension = w.form()->inext->text();
    f.date = w.form()->datefield->text();
    f.time = w.form()->timefield->text();
    f.takenBy = w.form()->takenfield->text();
    f.text = WithRecordLineBreaks(w.form()->messbox->toPlainText());
    return f;
}

void BuildMessageRecord(posend& w)
{
    ComposedRecord = JoinMessageRecord(ComposedFields(w));
}

void FillReceiverList(posend& w)
{
    // One insertion for the whole list: a list told of each line alone lays itself out anew.
    QStringList names;
    // KnownUserCount is the highest index, not the number of entries: a value of 3 gives four
    // lines, rows 0 to 3, with the own user in row 0.
    names.reserve(KnownUserCount + 1);
    for (int k = 0; k <= KnownUserCount; ++k)
        names << KnownUsers[k].name;
    w.form()->userlist->addItems(names);
}

void ToggleReceiverList(posend& w)
{
    ClearStatus(w);
    QWidget* list = w.form()->userlist;
    // Asks for the list's own state relative to the window, so the answer does not depend on
    // whether the window itself is showing.
    if (list->isVisibleTo(&w)) {
        list->hide();
    } else {
        list->show();
        list->raise();
        list->setFocus();
    }
}

void ChooseReceiver(posend& w)
{
    QListWidgetItem* line = w.form()->userlist->currentItem();
    if (!line)
        return;
    // The line of a deleted user stays in the list to hold its row, but cannot be chosen; the list
    // stays open for another choice.
    if (line->text().startsWith(DeletedMark)) {
        Beep();
        return;
    }
    w.form()->userlist->hide();
    SelectedUser = int16_t(w.form()->userlist->row(line));
    w.form()->tofield->setText(line->text());
}

void SendComposedMessage(posend& w)
{
    ClearStatus(w);
    const QString receiver = w.form()->tofield->text();
    // NewMessage and a send to a deleted user clear this field but leave SelectedUser as it was,
    // so the empty field is what stops a send to the earlier receiver.
    if (receiver.isEmpty()) {
        ShowErrorBox({QStringLiteral("No receiver name selected"), false});
        return;
    }
    BuildMessageRecord(w);
    // A refusal ends the send with the form untouched, though ComposedRecord already holds the new
    // text.
    if (!FieldsKeepTheirPlaces(ComposedFields(w), ShownFieldNames(w)))
        return;
    // Row 0 is the own user: the note goes straight to a viewer and SendToUser is not called.
    if (SelectedUser == 0) {
        ShowMessageInViewer(w, ComposedRecord);
        return;
    }
    const int result = SendToUser(SelectedUser, ComposedRecord);
    w.form()->statusPanel->setCaption((result == SendOk ? QStringLiteral("Message Sent - ")
                                                    : QStringLiteral("Send Error - "))
                                  + receiver);
    if (result == SendUserGone) {
        QListWidget* list = w.form()->userlist;
        const QString line = list->item(SelectedUser)->text();
        // Inserting first and then removing the old line keeps the other rows in place. For row 2
        // the marked line goes in at 2, the old one moves to 3 and is taken out there; takeItem
        // gives up ownership, hence the delete.
        list->insertItem(SelectedUser, DeletedMark + line);
        delete list->takeItem(SelectedUser + 1);
        w.form()->tofield->clear();
    }
}

void StartVanta()
{
    const QString program = ProgramDir + VantaProgram;
    try {
        Shell(program + QLatin1Char(' ') + OwnUserTemplate.name, 1);
        QCoreApplication::processEvents();
    } catch (const RunError& e) {
        ShowStartErrorMessage(e.number(), program, MessageErrorTitle);
    }
}
