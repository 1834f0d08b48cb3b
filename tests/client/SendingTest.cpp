// Composing and sending on real files: the stored record, the counters, the locks, the results.
#include "RecordingViewers.h"
#include "ClientOffice.h"

#include "client/Delivery.h"
#include "client/ViewerHandoff.h"
#include "receiving_lock_watch.h"
#include "LockHolder.h"
#include "TestSeams.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"

#include <QFile>
#include <functional>
#include <QKeyEvent>

namespace {
// Takes the lock on record `r` of the user list in the holder's process.
std::function<void()> HoldRecord(const QString& listPath, int r)
{
    // The path and record number are captured by copy, since the function runs later and in the
    // holder's process, after this call has returned.
    return [listPath, r] {
        // Static so that the open file outlives the function: a local would be destroyed on
        // return, while the lock has to last until the test lets the holder go.
        static platform::RandomFile held;
        held.Open(listPath, UserRecordSize);
        held.Lock(r);
    };
}
}  // namespace

using namespace platform;

namespace {

// The name padded to the 25 characters it has in the user list. The To label, the status bar and
// the stored record carry it at this width, whereas the text of an error box names him without the
// padding.
const QString Smith = FixedField("Smith", 25);

class Sending : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window opens: the tests type no date or time, yet the first one expects
        // 19-12-2026 and 9:05 in the stored record.
        SetTestClock(QDateTime(QDate(2026, 12, 19), QTime(9, 5)));
        w = office.openWindow();
        ASSERT_TRUE(w);
    }

    // Picks a receiver as the person does: the list is toggled first, then the row is set, and
    // ChooseReceiver acts on the row that is current.
    void choose(int line)
    {
        w->ToggleReceiverList();
        ControlByName<platform::ListBox>(w.get(), "userlist")->setCurrentRow(line);
        w->ChooseReceiver();
    }
    // A reference to the live list, not a copy, so a test that calls clear() on the ui counts the
    // next boxes from zero.
    QList<RecordingUi::Box>& boxes() { return office.env.ui()->boxes; }

    // Declared before the window because members are destroyed in reverse order: the window goes
    // first, while the office it was opened from still exists.
    ClientOffice office;
    std::unique_ptr<posend> w;
};

TEST_F(Sending, StoresTheExactRecordAndAdvancesTheWriteCount)
{
    // The other message type is chosen just to fill in the taken-by field; the record is sent
    // under type 0, whose code is "info".
    ControlByName<SSOption>(w.get(), "MessHeader_1")->click();
    ControlByName<QLineEdit>(w.get(), "takenfield")->setText(QStringLiteral("Jones"));
    ControlByName<SSOption>(w.get(), "MessHeader_0")
        ->click();  // the hidden taken-by text still goes along
    choose(1);
    EXPECT_EQ(ControlByName<QLabel>(w.get(), "tofield")->text(), Smith);
    EXPECT_EQ(w->SelectedUser, 1);
    ControlByName<QLineEdit>(w.get(), "fromfield")->setText(QStringLiteral("Brown"));
    // The editor separates lines with a bare line feed; the stored text below has a carriage
    // return and line feed in its place, which makes the message 13 bytes rather than 12.
    ControlByName<StorableTextEdit>(w.get(), "messbox")
        ->setPlainText(QStringLiteral("Call me\nsoon"));
    ControlByName<platform::SSCommand>(w.get(), "PostBut")->click();

    EXPECT_TRUE(boxes().isEmpty());
    // Each field is followed by "@@", the last one too. The six signs after Brown are his own
    // separator and those of two fields left empty. The hour has no leading zero.
    const QString expected =
        QStringLiteral("info@@") + Smith
        + QStringLiteral("@@Brown@@@@@@19-12-2026@@9:05@@Jones@@Call me\r\nsoon@@");
    EXPECT_EQ(office.storedMessage(2, 1), expected.toLatin1());
    // The first index entry gives start and end in four digits each. The index takes 400 bytes, so
    // the text begins at byte 401; the record is 84 bytes long, and 401 + 84 = 485 is the position
    // just after it.
    EXPECT_EQ(office.env.readFile(office.messagePath(2)).left(8), QByteArray("04010485"));
    EXPECT_EQ(office.record(2).writeCount, 1);
    EXPECT_EQ(office.record(2).readCount, 0);
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption(),
              QStringLiteral("Message Sent - ") + Smith);
    // The range is the second record: it begins one record length into the file. A lock left here
    // would block the next sender to Smith.
    EXPECT_FALSE(IsRangeLockedByOther(office.listPath(), UserRecordSize, UserRecordSize));
    EXPECT_EQ(UserInterface().MousePointer(), Pointer::Default);

    // The composition stays for the next receiver.
    choose(2);
    // The menu item is used this time, the button before, so both ways into sending are covered.
    ControlByName<QAction>(w.get(), "SendMess")->trigger();
    EXPECT_EQ(office.record(3).writeCount, 1);
    // Just the padded receiver name differs. The bare "Jones" of the taken-by field is no match
    // for the padded Smith, so the replacement leaves it alone.
    EXPECT_EQ(office.storedMessage(3, 1),
              QString(expected).replace(Smith, FixedField("Jones", 25)).toLatin1());
}

TEST_F(Sending, ToOneselfGoesToTheViewerAndNeverTouchesTheStore)
{
    // Has to exist before the send: its constructor puts the recording viewer in the program
    // directory and sets the variable that names the log.
    RecordingViewers viewers(office.env, office.programDir);
    // The bytes of the whole list are kept, so that a change to any count or status would show,
    // not just one to the sender's own record.
    const QByteArray list = office.env.readFile(office.listPath());
    choose(0);
    ControlByName<StorableTextEdit>(w.get(), "messbox")
        ->setPlainText(QStringLiteral("note to self"));
    w->SendComposedMessage();
    // The log is read without waiting, so the viewer must have noted the record by the time the
    // send returns.
    const QStringList shown = viewers.shown();
    ASSERT_EQ(shown.size(), 1);
    // The viewer gets the same joined record that a stored message would consist of, so a note to
    // oneself reads like any other.
    EXPECT_EQ(shown[0], JoinMessageRecord(w->ComposedFields()));
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("@@note to self@@")));
    EXPECT_EQ(office.env.readFile(office.listPath()), list);
    EXPECT_TRUE(office.env.readFile(office.messagePath(1)).isEmpty());
    // No "Message Sent" here, unlike a send that goes through the store.
    EXPECT_TRUE(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption().isEmpty());
}

TEST_F(Sending, NoReceiverChosen)
{
    ControlByName<StorableTextEdit>(w.get(), "messbox")->setPlainText(QStringLiteral("to nobody"));
    w->SendComposedMessage();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("No receiver name selected"));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(office.record(2).writeCount, 0);
}

TEST_F(Sending, ReceiverDeletedMeanwhileIsMarkedAndCannotBeChosenAgain)
{
    choose(1);
    // Changed in the file behind the open window, whose list still offers Smith. The send has to
    // find it out from the record itself.
    office.setStatus(2, UserDeleted);
    // Read after the status was changed, so the comparison further down covers the send alone.
    const QByteArray list = office.env.readFile(office.listPath());
    w->SendComposedMessage();

    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("User Smith do not exist and may have been deleted\r"
                                              "Check with the System Administrator"));
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption(),
              QStringLiteral("Send Error - ") + Smith);
    // The entry is marked where it stands instead of being removed. The count stays 3, so the
    // lines after it keep their numbers and still match their users.
    EXPECT_EQ(ControlByName<platform::ListBox>(w.get(), "userlist")->count(), 3);
    EXPECT_EQ(ControlByName<platform::ListBox>(w.get(), "userlist")->text(1),
              QStringLiteral("(DEL)") + Smith);
    EXPECT_TRUE(ControlByName<QLabel>(w.get(), "tofield")->text().isEmpty());
    EXPECT_EQ(office.env.readFile(office.listPath()), list);
    EXPECT_TRUE(office.env.readFile(office.messagePath(2)).isEmpty());
    EXPECT_FALSE(IsRangeLockedByOther(office.listPath(), UserRecordSize, UserRecordSize));

    office.env.ui()->clear();
    // The marked line beeps and leaves the To label empty, and the send after it fails as if
    // nobody had been chosen.
    choose(1);
    EXPECT_EQ(office.env.ui()->beeps, 1);
    EXPECT_TRUE(ControlByName<QLabel>(w.get(), "tofield")->text().isEmpty());
    w->SendComposedMessage();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("No receiver name selected"));
}

TEST_F(Sending, ReceiverLockedByAnotherProcessPastMaxRetries)
{
    // A small limit keeps the test short, as the lock is held through all the tries.
    office.state.Settings.MaxRetries = 3;
    choose(1);
    ControlByName<StorableTextEdit>(w.get(), "messbox")->setPlainText(QStringLiteral("blocked"));
    const QByteArray list = office.env.readFile(office.listPath());
    {
        // The block bounds the holder's life: it spans the whole send and is over before the files
        // are compared.
        LockHolder holder(HoldRecord(office.listPath(), 2));
        // Without this check a holder that failed to lock would let the message through, and the
        // test would fail for the wrong reason.
        ASSERT_TRUE(holder.ok());
        w->SendComposedMessage();
    }
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("Error in trying to send message. Please try later"));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption(),
              QStringLiteral("Send Error - ") + Smith);
    EXPECT_EQ(office.env.readFile(office.listPath()), list);
    EXPECT_TRUE(office.env.readFile(office.messagePath(2)).isEmpty());
    EXPECT_EQ(UserInterface().MousePointer(), Pointer::Default);
}

TEST_F(Sending, WaitsForALockThatIsReleasedInTime)
{
    choose(1);
    // Let go after the first refused try: the retry after it finds the record free.
    LockHolder holder(HoldRecord(office.listPath(), 2));
    ASSERT_TRUE(holder.ok());
    // The release hangs on the first retry and not on a delay, so the outcome does not depend on
    // how fast the machine is.
    FirstRetry released([&holder] { holder.release(); });
    w->SendComposedMessage();
    EXPECT_EQ(FirstRetry::seen(), 1) << "refused once, then sent";
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(office.record(2).writeCount, 1);
}

TEST_F(Sending, FiftyFirstMessageToAUserWhoNeverFetchesIsRefused)
{
    // The index has room for 50 entries of 8 digits. Each note is 9 bytes, so the texts end at 401
    // + 450 = 851, far below what four digits can hold: it is the entries that run out, not the
    // space for text.
    for (int i = 1; i <= 50; ++i) {
        const QString note = QStringLiteral("note %1@@").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(AsShown(SendToUser(office.state, 1, note)), Sent::Ok) << i;
    }
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(AsShown(SendToUser(office.state, 1, QStringLiteral("note 51@@"))), Sent::Failed);
    EXPECT_EQ(office.record(2).writeCount, 50);
    // The first slot still has the oldest note, so the refused one did not wrap round and
    // overwrite it.
    EXPECT_EQ(office.storedMessage(2, 1), QByteArray("note 01@@"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(
        boxes()[0].text.contains(QStringLiteral("full until the waiting messages are read")))
        << boxes()[0].text.toStdString();

    // Sent from the window, the same refusal shows in the status bar and changes nothing.
    office.env.ui()->clear();
    // Both files are read again after the fifty sends, as the baseline for the attempt from the
    // window.
    const QByteArray list = office.env.readFile(office.listPath());
    const QByteArray file = office.env.readFile(office.messagePath(2));
    choose(1);
    ControlByName<StorableTextEdit>(w.get(), "messbox")->setPlainText(QStringLiteral("note 51"));
    w->SendComposedMessage();
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption(),
              QStringLiteral("Send Error - ") + Smith);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(
        boxes()[0].text.contains(QStringLiteral("full until the waiting messages are read")))
        << boxes()[0].text.toStdString();
    EXPECT_EQ(office.env.readFile(office.listPath()), list);
    EXPECT_EQ(office.env.readFile(office.messagePath(2)), file);
}

TEST_F(Sending, LongTextThatNoLongerFitsStartsAgainAtSlotOne)
{
    // The first text runs from 401 to 5401. One more byte makes the second 5001 long, so placed
    // after it, it would end at 10402, which the four digits of an index entry cannot express.
    const QString big(5000, QLatin1Char('x'));
    ASSERT_EQ(AsShown(SendToUser(office.state, 1, big)), Sent::Ok);
    // While the first is unread, starting again at 401 would overwrite it: refused.
    EXPECT_EQ(AsShown(SendToUser(office.state, 1, big + QLatin1Char('y'))), Sent::Failed);
    EXPECT_EQ(office.record(2).writeCount, 1);
    EXPECT_EQ(office.storedMessage(2, 1), big.toLatin1());

    QByteArray list = office.env.readFile(office.listPath());
    // Byte 29 of a record holds the read count. With 1 written and 1 read nothing is waiting, so
    // the text area may be used again from its beginning.
    PutInt16(list, UserRecordSize + 29, 1);  // the receiver has read it
    office.env.writeFile(office.listPath(), list);
    ASSERT_EQ(AsShown(SendToUser(office.state, 1, big + QLatin1Char('y'))), Sent::Ok);
    // The count goes from 1 to 1001 and not to 2, while the text is found in slot 1. Code that
    // compares counts must cope with such a jump.
    EXPECT_EQ(office.record(2).writeCount, 1001);
    EXPECT_EQ(office.storedMessage(2, 1), (big + QLatin1Char('y')).toLatin1());
}

TEST_F(Sending, MessageFileThatCannotBeWrittenLeavesTheCounts)
{
    // This Kill is the platform's file deletion, not the one that ends a viewer. The file has to
    // go before a directory can take its name.
    Kill(office.messagePath(2));
    MkDir(office.messagePath(2));  // a directory where the file should be
    choose(1);
    w->SendComposedMessage();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].text.startsWith(
        QStringLiteral("Error occcurred while trying to send message.\r")));
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption(),
              QStringLiteral("Send Error - ") + Smith);
    // The count may not move unless the text was written; otherwise the receiver would be told of
    // a message that is not there.
    EXPECT_EQ(office.record(2).writeCount, 0);
    EXPECT_FALSE(IsRangeLockedByOther(office.listPath(), UserRecordSize, UserRecordSize));
}

TEST_F(Sending, FieldsThatWouldSplitTheRecordAreRefused)
{
    // A null edit stands for the message box, which is a different kind of widget and is filled
    // and checked separately.
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* field;
    };
    // A field holding "@@" would be read back as two. One that ends in "@" is as bad: "0123@" and
    // its separator give "0123@@@", which splits after "0123" and pushes the spare sign into the
    // next field.
    const QList<Case> cases = {
        // Named as the window's labels name them.
        {ControlByName<QLineEdit>(w.get(), "fromfield"), "Br@@own", "From"},
        {ControlByName<QLineEdit>(w.get(), "intel"), "0123@", "Tel"},
        {ControlByName<QLineEdit>(w.get(), "takenfield"), "J@",
         "Taken By"},  // hidden for this type, still refused
        {nullptr, "see you @@ noon", "Message"},
    };
    choose(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        office.env.ui()->clear();
        if (c.edit)
            c.edit->setText(QString::fromUtf8(c.text));
        else
            ControlByName<StorableTextEdit>(w.get(), "messbox")
                ->setPlainText(QString::fromUtf8(c.text));
        w->SendComposedMessage();
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].text, QStringLiteral("The field \"") + QLatin1String(c.field)
                                       + QStringLiteral("\" contains \"@@\" or ends in \"@\".\r"
                                                        "The message was not sent."));
        EXPECT_EQ(boxes()[0].title, QStringLiteral("Message Error"));
        EXPECT_EQ(office.record(2).writeCount, 0);
        // The receiver survives a refusal, which is why one choice before the loop serves all the
        // cases.
        EXPECT_EQ(ControlByName<QLabel>(w.get(), "tofield")->text(), Smith);
        if (c.edit) {
            EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.text));
            // Emptied again so that the next refusal can come from its own field alone; the box is
            // expected to name that field.
            c.edit->clear();
        } else {
            EXPECT_EQ(ControlByName<StorableTextEdit>(w.get(), "messbox")->toPlainText(),
                      QString::fromUtf8(c.text));
            ControlByName<StorableTextEdit>(w.get(), "messbox")->clear();
        }
    }
    // Not refused: an "@" inside a field.
    office.env.ui()->clear();
    ControlByName<QLineEdit>(w.get(), "fromfield")->setText(QStringLiteral("a@b"));
    w->SendComposedMessage();
    EXPECT_TRUE(boxes().isEmpty());
    // The count is 1 after four refusals and one send, so none of the refused attempts used up a
    // slot.
    EXPECT_EQ(office.record(2).writeCount, 1);
}

// Sends one key press per character, so the field can accept or drop each by itself, as in real
// typing. A character outside the basic plane would arrive as two halves, so keep the text within
// it.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST_F(Sending, FieldsTakeOnlyStorableCharactersUpToTheirLimits)
{
    struct Case {
        QLineEdit* edit;
        int limit;
    };
    const QList<Case> cases = {{ControlByName<QLineEdit>(w.get(), "fromfield"), 25},
                               {ControlByName<QLineEdit>(w.get(), "intel"), 15},
                               {ControlByName<QLineEdit>(w.get(), "inext"), 8},
                               {ControlByName<QLineEdit>(w.get(), "datefield"), 15},
                               {ControlByName<QLineEdit>(w.get(), "timefield"), 8},
                               {ControlByName<QLineEdit>(w.get(), "takenfield"), 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        c.edit->clear();
        // Typing drops the characters that cannot be stored and keeps the others: of these four,
        // the first two stay.
        Type(c.edit, QStringLiteral("é€\u2713\u4e2d"));
        EXPECT_EQ(c.edit->text(), QStringLiteral("é€"));
        c.edit->clear();
        // Forty is more than the largest limit, 25, so every field has to cut the text off.
        Type(c.edit, QString(40, QLatin1Char('a')));
        EXPECT_EQ(c.edit->text().size(), c.limit);
        c.edit->clear();
        // Inserted in one piece, the text is refused as a whole: "ok" is lost too, whereas typed
        // it would have stayed.
        c.edit->insert(QStringLiteral("ok\u2713"));  // a paste with one bad character
        EXPECT_TRUE(c.edit->text().isEmpty());
    }
    ControlByName<StorableTextEdit>(w.get(), "messbox")->clear();
    Type(ControlByName<StorableTextEdit>(w.get(), "messbox"), QStringLiteral("Grüße\u2713"));
    EXPECT_EQ(ControlByName<StorableTextEdit>(w.get(), "messbox")->toPlainText(),
              QStringLiteral("Grüße"));
    EXPECT_GE(office.env.ui()->beeps, 1);
}

TEST_F(Sending, NewMessageClearsTheFormButKeepsTheReceiver)
{
    choose(2);
    ControlByName<SSOption>(w.get(), "MessHeader_3")->click();
    ControlByName<QLineEdit>(w.get(), "fromfield")->setText(QStringLiteral("x"));
    ControlByName<StorableTextEdit>(w.get(), "messbox")->setPlainText(QStringLiteral("y"));
    ControlByName<platform::SSPanel>(w.get(), "statusPanel")
        ->setCaption(QStringLiteral("Message Sent - x"));
    // The clock moves on after the window was opened, so the date and time below can only come
    // from the new message.
    SetTestClock(QDateTime(QDate(2027, 1, 2), QTime(14, 30)));
    ControlByName<QAction>(w.get(), "NewMess")->trigger();
    EXPECT_TRUE(ControlByName<SSOption>(w.get(), "MessHeader_0")->value());
    EXPECT_EQ(w->CurrentTypeCode, QStringLiteral("info"));
    EXPECT_TRUE(ControlByName<QLabel>(w.get(), "tofield")->text().isEmpty());
    EXPECT_TRUE(ControlByName<QLineEdit>(w.get(), "fromfield")->text().isEmpty());
    EXPECT_TRUE(ControlByName<StorableTextEdit>(w.get(), "messbox")->toPlainText().isEmpty());
    EXPECT_TRUE(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption().isEmpty());
    EXPECT_EQ(ControlByName<QLineEdit>(w.get(), "datefield")->text(), QStringLiteral("02-01-2027"));
    EXPECT_EQ(ControlByName<QLineEdit>(w.get(), "timefield")->text(), QStringLiteral("14:30"));
    // The label is empty but the index is still 2. Code that needs to know the receiver cannot
    // take the one for the other.
    EXPECT_EQ(w->SelectedUser, 2);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

TEST_F(Sending, ReceiverListOpensAndClosesFromButtonAndNameField)
{
    // The tests below use isVisibleTo, which tells whether the list would show along with its
    // window, even if the window itself is not on the screen.
    QWidget* list = ControlByName<platform::ListBox>(w.get(), "userlist");
    ControlByName<platform::SSPanel>(w.get(), "statusPanel")->setCaption(QStringLiteral("old"));
    ControlByName<platform::SSCommand>(w.get(), "tocombo")->click();
    EXPECT_TRUE(list->isVisibleTo(w.get()));
    EXPECT_TRUE(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption().isEmpty());
    // The name field is a label and has no click() to call, so a mouse release is sent to it
    // directly.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ControlByName<QLabel>(w.get(), "tofield"), &release);
    EXPECT_FALSE(list->isVisibleTo(w.get()));
}

// A receiver's record or file that cannot be trusted: the send is refused with a message that
// says why, after the record is free again, and no file changes.
// The send shows nothing itself: its failure comes back with each message, its beep, and
// whether the receiver is gone, for the window and the command line to show.
TEST(SendingFailures, ComeBackWithTheirMessagesAndShowNoBox)
{
    // An empty text means that the message is just searched for "is missing", since its full
    // wording is not fixed here.
    const struct {
        const char* what;
        std::function<void(ClientOffice&)> before;
        QString text;
        FailureBeep beep;
        bool receiverGone;
    } cases[] = {
        {"receiver deleted", [](ClientOffice& o) { o.setStatus(2, UserDeleted); },
         QStringLiteral("User Smith do not exist and may have been deleted\r"
                        "Check with the System Administrator"),
         FailureBeep::AsItsFront, true},
        {"message file missing",
         [](ClientOffice& o) { QFile::remove(o.env.hostPath(o.messagePath(2))); }, QString(),
         FailureBeep::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientOffice office;
        auto w = office.openWindow();
        ASSERT_TRUE(w);
        // Done after the window is open, so the client already knows Smith when his record or file
        // changes.
        c.before(office);
        // Boxes and beeps from opening the window are dropped; the zeros expected at the end then
        // speak for the send alone.
        office.env.ui()->clear();
        const Result<DeliveredTo, SendFailure> sent =
            SendToUser(office.state, 1, QStringLiteral("info@@x@@"));
        ASSERT_FALSE(sent.ok());
        ASSERT_EQ(sent.error().messages.size(), 1);
        const Failure& message = sent.error().messages[0];
        if (c.text.isEmpty())
            EXPECT_TRUE(message.text.contains(QStringLiteral("is missing")))
                << message.text.toStdString();
        else
            EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.beep, c.beep);
        EXPECT_EQ(sent.error().receiverGone, c.receiverGone);
        EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
        EXPECT_EQ(office.env.ui()->beeps, 0);
    }
}

TEST(SendingToDamagedReceivers, AreRefusedAndChangeNothing)
{
    const struct {
        const char* what;
        std::function<void(ClientOffice&)> damage;
        const char* says;
    } cases[] = {
        {"record number is another user's",
         [](ClientOffice& o) {
             QByteArray list = o.env.readFile(o.listPath());
             // Byte 25 holds the record's own number. The second record now claims to be the
             // third.
             PutInt16(list, UserRecordSize + 25, 3);
             o.env.writeFile(o.listPath(), list);
         },
         "Smith in the user list is damaged"},
        {"read count above the write count",
         [](ClientOffice& o) {
             QByteArray list = o.env.readFile(o.listPath());
             // Byte 27 is the write count and byte 29 the read count: 5 written and 10 read cannot
             // both be true.
             PutInt16(list, UserRecordSize + 27, 5);
             PutInt16(list, UserRecordSize + 29, 10);
             o.env.writeFile(o.listPath(), list);
         },
         "Smith in the user list is damaged"},
        {"message file shorter than its index",
         [](ClientOffice& o) {
             QByteArray list = o.env.readFile(o.listPath());
             PutInt16(list, UserRecordSize + 27, 1);
             PutInt16(list, UserRecordSize + 29, 1);
             o.env.writeFile(o.listPath(), list);
             // The entry claims bytes 401 up to 900, but only 5 bytes follow the 400 of the index.
             // The counts are equal, so no message is waiting, and the file is refused all the
             // same.
             o.env.writeFile(o.messagePath(2), "04010900" + QByteArray(392, '0') + "short");
         },
         "shorter than its index"},
        {"message file missing",
         [](ClientOffice& o) { QFile::remove(o.env.hostPath(o.messagePath(2))); }, "is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientOffice office;
        c.damage(office);
        // Notes at each box whether the receiver's record is locked by then.
        auto ui =
            std::make_shared<LockWatchingUi>(office.listPath(), UserRecordSize, UserRecordSize);
        SeamChange uiSeam(&Seams::ui, ui);
        auto w = office.openWindow();
        ASSERT_TRUE(w);
        const QByteArray list = office.env.readFile(office.listPath());
        // Kept because the file is gone in the last case: there it cannot be read, and the send
        // must not create it.
        const bool hadFile = office.env.exists(office.messagePath(2));
        const QByteArray file = hadFile ? office.env.readFile(office.messagePath(2)) : QByteArray();
        const QByteArray others = office.env.readFile(office.messagePath(3));

        EXPECT_EQ(AsShown(SendToUser(office.state, 1, QStringLiteral("info@@x@@"))), Sent::Failed);
        ASSERT_EQ(ui->boxes.size(), 1);
        EXPECT_TRUE(ui->boxes[0].text.contains(QString::fromLatin1(c.says)))
            << ui->boxes[0].text.toStdString();
        // One box, shown with the record free. A box can stay open for as long as the person
        // likes, and a lock held meanwhile would stop others.
        EXPECT_EQ(ui->lockedAtBox, QList<bool>{false});
        EXPECT_EQ(office.env.readFile(office.listPath()), list);
        EXPECT_EQ(office.env.exists(office.messagePath(2)), hadFile);
        if (hadFile) {
            EXPECT_EQ(office.env.readFile(office.messagePath(2)), file);
        }
        // This matters most for the first case: a send that believed the record's number would
        // have written to user 3's file.
        EXPECT_EQ(office.env.readFile(office.messagePath(3)), others);
    }
}

}
