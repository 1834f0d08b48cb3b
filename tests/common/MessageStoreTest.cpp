/*
 * Exercises the message store and the user list on files under a test root. A message file starts
 * with a 400-byte index of fifty entries, followed by the texts; the write count picks the slot,
 * and a text that does not fit behind the last one moves the count on to slot 1. The store tests
 * compare results with the raw bytes on disk. The user list tests build on the same fixture: they
 * write 45-byte records, set the own name, load the table and then change the own status, in that
 * order, because the status change works from the loaded table and its open file.
 */
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "LockHolder.h"
#include "TestEnv.h"
#include "TestOffice.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Has to be the file the office below sets up for SMITH: the writer refuses a missing file and
// does not create it.
const QString MessageFile = QStringLiteral("Smit0001.LMI");
// Compared letter for letter with the start of the error text, so the spelling and the closing
// carriage return have to match what the store produces.
const QString SendError = QStringLiteral("Error occcurred while trying to send message.\r");
const QString ReadError = QStringLiteral("Error while reading message.\r");

// Gives a test one office with one user and that user's empty message file. Members are built in
// the order declared and destroyed in reverse; office is built from env, so env has to stay above
// it.
class Store : public ::testing::Test {
protected:
    void SetUp() override { settings.ServerDir = office.dir(); }
    QString messagePath() const
    {
        return settings.ServerDir + QStringLiteral("Message\\") + MessageFile;
    }
    QString listPath() const { return settings.ServerDir + QStringLiteral("LUMETA.LMF"); }
    QByteArray onDisk() const { return env.readFile(messagePath()); }
    // Takes the count by value, so a count that the store changes, as at a wrap, is lost here.
    // Tests that check the count call WriteMessageSlot with a variable of their own.
    Result<void> write(int16_t count, const QString& text)
    {
        return WriteMessageSlot(settings.ServerDir, count, MessageFile, text);
    }
    // Keeps the whole result in `last` for checks of the error. Failure returns a marker and not
    // an empty string, since an emptied slot is read successfully as an empty text.
    QString read(int16_t slot)
    {
        last = ReadMessageSlot(settings.ServerDir, slot, MessageFile);
        return last.ok() ? last.value() : QStringLiteral("<none>");
    }
    // A failed call's text starts with `heading` and gives a reason; the store itself shows
    // nothing.
    template <class T, class E> void expectError(const Result<T, E>& result, const QString& heading)
    {
        // A failed ASSERT leaves this helper but not the calling test; it stands first because the
        // checks below need an error to look at.
        ASSERT_FALSE(result.ok());
        const QString& text = result.error().text;
        EXPECT_TRUE(text.startsWith(heading)) << text.toStdString();
        EXPECT_GT(text.size(), heading.size()) << "a reason follows";
        EXPECT_TRUE(env.ui()->boxes.isEmpty());
        EXPECT_EQ(env.ui()->beeps, 0);
    }
    Result<QString, SlotFailure> last = QString();
    TestEnv env;
    TestOffice office{env,
                      {{QStringLiteral("SMITH"), UserAssigned, MessageFile}},
                      {QStringLiteral("H:\\VANTAMSG\\")}};
    ClientSettings settings;
    KnownUserList users;  // after env: its user list file closes before the root goes
};

// One index entry as stored: start and end in four digits each, counted from 1, with the end one
// past the last byte. Three letters at 401 give 04010404.
QByteArray Entry(int start, int end)
{
    return QByteArray::number(start).rightJustified(4, '0')
           + QByteArray::number(end).rightJustified(4, '0');
}

TEST_F(Store, FiftyMessagesRoundTrip)
{
    QStringList texts;
    // The filler has unequal lengths, 37, 74, 10 and so on, so an entry pointing at a neighbour's
    // text would be noticed. With at most 125 letters each, the fifty texts stay below the 9598
    // that fit and force no early wrap.
    for (int k = 1; k <= 50; ++k)
        texts << QStringLiteral("info@@Smith@@%1@@").arg(k) + QString((k * 37) % 101, QChar(0xe9))
                     + QStringLiteral("\r\nline@@");
    for (int k = 1; k <= 50; ++k) {
        int16_t count = int16_t(k);
        // The blanks behind the name must not matter: the bytes are looked for below in the file
        // without them.
        ASSERT_TRUE(WriteMessageSlot(settings.ServerDir, count, MessageFile + QStringLiteral("   "),
                                     texts[k - 1])
                        .ok())
            << k;
        EXPECT_EQ(count, k);
    }
    const QByteArray disk = onDisk();
    int start = DataStart;
    // Texts lie end to end, so the expected start moves on by each stored size. Positions in the
    // index count from 1 and mid() counts from 0, hence start - 1.
    for (int k = 1; k <= 50; ++k) {
        const QByteArray stored = ToStored(texts[k - 1]);
        EXPECT_EQ(disk.mid((k - 1) * 8, 8), Entry(start, start + int(stored.size()))) << k;
        EXPECT_EQ(disk.mid(start - 1, stored.size()), stored) << k;
        start += int(stored.size());
    }
    // Nothing follows the last text, and the file has no gap.
    EXPECT_EQ(disk.size(), start - 1);
    for (int k = 1; k <= 50; ++k)
        EXPECT_EQ(read(int16_t(k)), texts[k - 1]) << k;
    EXPECT_TRUE(env.ui()->boxes.isEmpty());

    // After the wrap slot 1 starts at 401 again, over the old texts.
    ASSERT_TRUE(write(1001, QStringLiteral("new")).ok());
    // Count 1001 leads to the same slot as count 1: the 1000 between them are twenty full rounds
    // of fifty.
    EXPECT_EQ(read(1), QStringLiteral("new"));
    EXPECT_EQ(onDisk().left(8), Entry(401, 404));
    // The old first text had 61 letters and the new one covers three of them, so the text of slot
    // 2 behind it is still whole.
    EXPECT_EQ(read(2), texts[1]);
}

TEST_F(Store, FreshFileHasNoSlotTwo)
{
    // Slot 2 is placed behind the text of slot 1, and an empty file has no entry that says where
    // that ends. The refusal must leave both the count and the file as they were.
    int16_t count = 2;
    expectError(WriteMessageSlot(settings.ServerDir, count, MessageFile, QStringLiteral("text")),
                SendError);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(onDisk().isEmpty());
}

TEST_F(Store, MessageLongerThanTheDataAreaIsRefused)
{
    // The end position, one past the last byte, has to fit in four digits. From 401 a text of 9598
    // ends at 9999, the highest possible; one of 9599 would need 10000.
    int16_t count = 1;
    const Result<void> result =
        WriteMessageSlot(settings.ServerDir, count, MessageFile, QString(9599, QLatin1Char('x')));
    expectError(result, SendError);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(result.error().text.contains(QStringLiteral("too long")));
    EXPECT_TRUE(onDisk().isEmpty());

    ASSERT_TRUE(write(1, QString(9598, QLatin1Char('x'))).ok());
    EXPECT_EQ(onDisk().left(8), Entry(401, 9999));
}

TEST_F(Store, MessageThatDoesNotFitBehindTheLastStartsAgainAtSlotOne)
{
    // The first two texts fill 401 to 3400 and 3401 to 6400. A third of 5000 would end at 11401,
    // beyond 9999, so it has to start again at 401.
    ASSERT_TRUE(write(1, QString(3000, QLatin1Char('a'))).ok());
    ASSERT_TRUE(write(2, QString(3000, QLatin1Char('b'))).ok());
    int16_t count = 3;
    const QString big(5000, QLatin1Char('c'));
    ASSERT_TRUE(WriteMessageSlot(settings.ServerDir, count, MessageFile, big).ok());
    // The store moves the caller's count from 3 to 1001, which leads to slot 1. A caller that went
    // on with 3 would point the reader at an emptied slot.
    EXPECT_EQ(count, 1001);
    const QByteArray disk = onDisk();
    EXPECT_EQ(disk.left(8), Entry(401, 5401));
    EXPECT_EQ(disk.mid(8, 8), Entry(3401, 6401)) << "slot 2 is left as it was";
    // Start equal to end marks an emptied slot, which reads as an empty text and not as damage.
    for (int k = 3; k <= 50; ++k)
        EXPECT_EQ(disk.mid((k - 1) * 8, 8), Entry(401, 401)) << k;
    EXPECT_EQ(read(1), big);
    EXPECT_EQ(read(3), QString());
    EXPECT_EQ(read(50), QString());
    EXPECT_TRUE(env.ui()->boxes.isEmpty());

    // The next message follows the wrapped one.
    ASSERT_TRUE(write(NextWriteCount(1001), QStringLiteral("next")).ok());
    // The count after 1001 leads to slot 2. Its leftover entry, 3401 to 6401, plays no part in
    // placing the text, which goes behind the end of slot 1 at 5401.
    EXPECT_EQ(onDisk().mid(8, 8), Entry(5401, 5405));
}

TEST_F(Store, DamagedIndexOrShortFileGoesToTheReadError)
{
    const QByteArray data(40, 'd');
    // 400 bytes of index and 40 of data make a file of 440, so an end of 441 just fits and 442 is
    // one too far. The zeros in the other 49 entries do not disturb a read of slot 1.
    const QByteArray good = Entry(401, 441) + QByteArray(392, '0') + data;
    const struct {
        const char* what;
        QByteArray file;
        int16_t slot;
    } cases[] = {
        {"not digits", "04x10441" + good.mid(8), 1},
        {"blank digits", "    0441" + good.mid(8), 1},
        {"start inside the index", Entry(300, 441) + good.mid(8), 1},
        {"end before start", Entry(420, 410) + good.mid(8), 1},
        {"end past the file", Entry(401, 442) + good.mid(8), 1},
        {"file shorter than its index", Entry(401, 405) + QByteArray(92, '0'), 1},
        {"empty file", QByteArray(), 1},
        {"no slot 0", good, 0},
        {"no slot 51", good, 51},
        {"negative slot", good, -3},
    };
    for (const auto& c : cases) {
        env.ui()->clear();
        env.writeFile(messagePath(), c.file);
        EXPECT_EQ(read(c.slot), QStringLiteral("<none>")) << c.what;
        expectError(last, ReadError);
        // A slot outside 1 to 50 is a wrong request and says nothing about the file, so it fails
        // without being called damage.
        EXPECT_EQ(last.error().damaged, c.slot >= 1 && c.slot <= 50) << c.what;
        if (last.error().damaged) {
            EXPECT_EQ(last.error().raw.left(8), c.file.left(8))
                << c.what << ": the raw entry is kept";
        }
        // Reading reports the damage but leaves the file untouched.
        EXPECT_EQ(onDisk(), c.file) << c.what;
    }
    env.ui()->clear();
    // The unchanged file reads well, so the cases above fail through what was altered in them and
    // not through the common base.
    env.writeFile(messagePath(), good);
    EXPECT_EQ(read(1), QString::fromLatin1(data));
}

TEST_F(Store, BadFileNamesAndMissingFiles)
{
    env.writeFile(listPath(), QByteArray(45, 'L'));
    // The first name would climb out of the Message directory to the user list itself; the others
    // bring a drive, nothing at all, or a slash. The list holds a known filling so that a write to
    // it would show.
    for (const char* name : {"..\\LUMETA.LMF", "C:X.LMI", "", "a/b"}) {
        env.ui()->clear();
        int16_t count = 1;
        expectError(WriteMessageSlot(settings.ServerDir, count, QString::fromLatin1(name),
                                     QStringLiteral("x")),
                    SendError);
        expectError(ReadMessageSlot(settings.ServerDir, 1, QString::fromLatin1(name)), ReadError);
    }
    EXPECT_EQ(env.readFile(listPath()), QByteArray(45, 'L'));

    // A missing file is named as missing and not created by the writer.
    expectError(ReadMessageSlot(settings.ServerDir, 1, QStringLiteral("None0002.LMI")), ReadError);
    int16_t count = 1;
    const Result<void> written = WriteMessageSlot(
        settings.ServerDir, count, QStringLiteral("None0002.LMI"), QStringLiteral("x"));
    expectError(written, SendError);
    EXPECT_TRUE(written.error().text.contains(QStringLiteral("is missing")))
        << written.error().text.toStdString();
    EXPECT_FALSE(env.exists(settings.ServerDir + QStringLiteral("Message\\None0002.LMI")));
}

// The index names texts beyond the file's end: a write behind them would follow a gap of
// zeros that the reader shows as notes.
TEST_F(Store, FileShorterThanItsIndexIsNotWritten)
{
    // The entry claims text up to 899, but the file ends at 500, with 400 bytes of index and 100
    // of data. A text for slot 2 would start at 900 and leave 501 to 899 as the gap.
    const QByteArray shortFile = Entry(401, 900) + QByteArray(392, '0') + QByteArray(100, 'd');
    env.writeFile(messagePath(), shortFile);
    const Result<void> result = write(2, QStringLiteral("next"));
    expectError(result, SendError);
    EXPECT_TRUE(result.error().text.contains(QStringLiteral("shorter")))
        << result.error().text.toStdString();
    EXPECT_EQ(onDisk(), shortFile);
}

TEST_F(Store, MessageFileHeldByAnotherProcess)
{
    ASSERT_TRUE(write(1, QStringLiteral("first")).ok());
    const QByteArray before = onDisk();
    LockHolder holder([&] {
        // Static, so that the file stays open after the lambda returns; a local one would close
        // there and end the lock before the test could meet it.
        static BinaryFile held;
        held.Open(messagePath(), Access::ReadWrite, Share::LockReadWrite);
    });
    ASSERT_TRUE(holder.ok());
    // The whole text is compared: the heading, then the reason the file layer gave for the
    // refusal.
    EXPECT_EQ(write(2, QStringLiteral("second")).error().text,
              SendError + Error(RunErr::PermissionDenied));
    EXPECT_EQ(read(1), QStringLiteral("<none>"));
    EXPECT_EQ(last.error().text, ReadError + Error(RunErr::PermissionDenied));
    EXPECT_FALSE(last.error().damaged) << "a refused access is no damage";
    holder.release();
    EXPECT_EQ(onDisk(), before);
}

// ---- The user list ----

QByteArray UserBytes(const QString& name, int16_t number, int16_t status)
{
    // Built with UserRecord itself, so the layout of the 45 bytes is not repeated here. Number 7
    // would get the message file User0007.LMI.
    UserRecord r;
    r.name = name;
    r.recordNumber = number;
    r.status = status;
    r.messageFile = QStringLiteral("User%1.LMI").arg(number, 4, 10, QLatin1Char('0'));
    return r.toBytes();
}

// Puts a user list of the test's own at listPath(). The own name has to be set before
// LoadKnownUsers, which searches the records for it.
class UserList : public Store {
protected:
    // Records 1..n of the list, numbered in order.
    void writeList(const QList<QPair<QString, int16_t>>& users, const QByteArray& tail = {})
    {
        // Each number equals the record's place, counted from 1, as in an undamaged list. The tail
        // goes behind the last whole record and stands for a list cut off in the middle of one.
        QByteArray list;
        int16_t n = 0;
        for (const auto& u : users)
            list += UserBytes(u.first, ++n, u.second);
        env.writeFile(listPath(), list + tail);
    }
    void setOwnName(const QString& upperName)
    {
        // Names from the file are matched in upper case, so the name passed in has to be in upper
        // case already. It is padded to the 25 letters of the field.
        users.OwnUserTemplate.name = FixedField(upperName, 25);
    }
    int16_t statusOnDisk(int r) const
    {
        // Records count from 1 and bytes from 0: record 2 starts at byte 45.
        return UserRecord::fromBytes(env.readFile(listPath()).mid((r - 1) * 45, 45)).status;
    }
};

TEST_F(UserList, LoadsExistingUsersAndFindsTheOwn)
{
    writeList({{QStringLiteral("Alice"), UserAssigned},
               {QStringLiteral("Smith"), UserInUse},
               {QStringLiteral("Bob"), UserDeleted},
               {QStringLiteral("Carol"), UserAdded},
               {QString(), UserAssigned},
               {QStringLiteral("smith"), UserAssigned},
               {QStringLiteral("SMITH"), UserAdded},
               {QStringLiteral("M\u00fcller"), UserAssigned},
               {QStringLiteral("U1"), UserAssigned},
               {QStringLiteral("U2"), UserInUse},
               {QStringLiteral("U3"), UserAssigned},
               {QStringLiteral("U4"), UserAssigned},
               {QStringLiteral("U5"), UserAssigned},
               {QStringLiteral("U6"), UserAssigned}},
              QByteArray("Cut-off record", 14));
    setOwnName(QStringLiteral("SMITH"));
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 8);
    EXPECT_EQ(users.KnownUserCount, 8);
    EXPECT_TRUE(users.UserListFile.IsOpen());
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    EXPECT_EQ(users.KnownUsers[0].recordNumber, 6) << "the last existing record of the own name";
    const QStringList expected{QStringLiteral("Alice"), QStringLiteral("M\u00fcller"),
                               QStringLiteral("U1"),    QStringLiteral("U2"),
                               QStringLiteral("U3"),    QStringLiteral("U4"),
                               QStringLiteral("U5"),    QStringLiteral("U6")};
    ASSERT_GE(users.KnownUsers.size(), 9);
    // Entry 0 belongs to the own user; the others follow from 1 in the order of the file.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(users.KnownUsers[i].trimmedName(), expected[i - 1]) << i;
    // Second in the table but eighth in the file: the record number keeps the place in the file,
    // which the gaps left by skipped records make different.
    EXPECT_EQ(users.KnownUsers[2].recordNumber, 8);

    // A name with letters above 127 is found in upper case.
    users.UserListFile.Close();
    setOwnName(QStringLiteral("M\u00dcLLER"));
    // Both existing Smith records now count as others: Alice, the two Smiths and U1 to U6 make
    // nine.
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 9);
    EXPECT_EQ(users.KnownUsers[0].recordNumber, 8);
}

// A table of a few users: the own user as in the whole table, the others only where their
// names (blanks around them and case aside) are asked for, every record of such a name.
TEST_F(UserList, AskedForAFewNamesTheTableHoldsTheOwnUserAndThoseNames)
{
    // Records 3 and 6 hold one name with different case and blanks, and both are wanted. Of the
    // two Bobs, the deleted one at 4 stays out.
    writeList({{QStringLiteral("Alice"), UserAssigned},
               {QStringLiteral("Smith"), UserInUse},
               {QStringLiteral(" m\u00fcller"), UserAssigned},
               {QStringLiteral("Bob"), UserDeleted},
               {QStringLiteral("smith"), UserAssigned},
               {QStringLiteral("M\u00dcLLER "), UserInUse},
               {QStringLiteral("Bob"), UserAssigned}});
    setOwnName(QStringLiteral("SMITH"));
    const QStringList names{QStringLiteral("M\u00dcLLER"), QStringLiteral("SMITH"),
                            QStringLiteral("BOB"), QStringLiteral("NOBODY")};
    // Records 3, 6 and 7 make three. SMITH is asked for as well but is the own name, so neither of
    // its records is listed among the others; NOBODY matches nothing and causes no error.
    ASSERT_EQ(LoadKnownUsers(users, settings, names).value_or(-1), 3);
    EXPECT_EQ(users.KnownUsers[0].position, 5);
    QList<int> positions;
    for (int i = 1; i <= 3; ++i)
        positions << users.KnownUsers[i].position;
    EXPECT_EQ(positions, QList<int>({3, 6, 7}));
    // Blanks and case are put aside for the comparison alone; the table keeps the name as the file
    // has it.
    EXPECT_EQ(users.KnownUsers[2].name, FixedField(QStringLiteral("M\u00dcLLER "), 25));

    // The own user is looked for whatever the names.
    users.UserListFile.Close();
    setOwnName(QStringLiteral("ALICE"));
    ASSERT_EQ(LoadKnownUsers(users, settings, QStringList{QStringLiteral("ALICE")}).value_or(-1), 0);
    EXPECT_EQ(users.KnownUsers[0].position, 1);
    users.UserListFile.Close();
    setOwnName(QStringLiteral("CAROL"));
    // An empty list asks for nobody, whereas leaving the argument out asks for every existing
    // user. CAROL has no record here, which the load reports as -1 in entry 0 and not as a
    // failure.
    ASSERT_EQ(LoadKnownUsers(users, settings, QStringList{}).value_or(-1), 0);
    EXPECT_EQ(users.KnownUsers[0].recordNumber, -1);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST_F(UserList, OwnUserMissingOrBlank)
{
    writeList({{QString(), UserAssigned}, {QStringLiteral("Alice"), UserAssigned}});
    // A blank own name must not match the blank record 1. If it did, the status change below would
    // write to that record.
    setOwnName(QString());
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 1);
    EXPECT_EQ(users.KnownUsers[0].recordNumber, -1);
    // The array is longer than the own entry and the one other user need, so KnownUserCount and
    // not the size tells how far it is filled.
    EXPECT_EQ(users.KnownUsers.size(), 6);
    SetOwnStatus(users, settings.MaxRetries, UserInUse);  // nothing to set
    EXPECT_EQ(statusOnDisk(1), UserAssigned);
}

// A damaged own record would have the client lock and write another user's record.
TEST_F(UserList, DamagedOwnRecordEndsTheStart)
{
    // Smith is second in the file but carries record number 1, which is Alice's place; this
    // mismatch is the damage.
    QByteArray list = UserBytes(QStringLiteral("Alice"), 1, UserAssigned)
                      + UserBytes(QStringLiteral("Smith"), 1, UserAssigned);
    env.writeFile(listPath(), list);
    setOwnName(QStringLiteral("SMITH"));
    const Result<int16_t> damaged = LoadKnownUsers(users, settings);
    ASSERT_FALSE(damaged.ok());
    EXPECT_TRUE(damaged.error().text.contains(QStringLiteral("Smith in the user list is damaged")))
        << damaged.error().text.toStdString();
    EXPECT_TRUE(env.ui()->boxes.isEmpty()) << "its front shows it";
    // The failed load leaves no open file behind.
    EXPECT_FALSE(users.UserListFile.IsOpen());
    EXPECT_EQ(env.readFile(listPath()), list);

    // Another user's damaged record is loaded; the send to it is refused.
    env.ui()->clear();
    setOwnName(QStringLiteral("ALICE"));
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 1);
    // The position says where the record was read, the record number what is stored in it. Keeping
    // both lets a later step see that 2 and 1 disagree.
    EXPECT_EQ(users.KnownUsers[1].position, 2);
    EXPECT_EQ(users.KnownUsers[1].recordNumber, 1);
}

TEST_F(UserList, OpenRefusedShowsTheShareMessage)
{
    writeList({{QStringLiteral("Smith"), UserAssigned}});
    LockHolder holder([&] {
        static BinaryFile held;
        held.Open(listPath(), Access::ReadWrite, Share::LockReadWrite);
    });
    ASSERT_TRUE(holder.ok());
    // Finds out first whether another process's exclusive open refuses this one at all. Where it
    // does not, the load would not be refused either and the test would have nothing to check.
    try {
        RandomFile probe;
        probe.Open(listPath(), 45);
        GTEST_SKIP() << "the file layer lets a shared open through another's exclusive open";
    } catch (const RunError& e) {
        ASSERT_EQ(e.number(), RunErr::PermissionDenied);
    }
    // The holder does not let go before the load returns, so a low limit keeps the wait short.
    settings.MaxRetries = 2;
    const Result<int16_t> refused = LoadKnownUsers(users, settings);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().text.startsWith(QStringLiteral("You must run SHARE.EXE")));
    EXPECT_EQ(refused.error().number, RunErr::PermissionDenied);
    EXPECT_TRUE(env.ui()->boxes.isEmpty()) << "its front shows it";
    EXPECT_FALSE(users.UserListFile.IsOpen());
}

TEST_F(UserList, MissingServerDirectoryShowsTheFileError)
{
    settings.ServerDir = QStringLiteral("H:\\NOWHERE\\");
    const Result<int16_t> missing = LoadKnownUsers(users, settings);
    ASSERT_FALSE(missing.ok());
    // The reason comes first and the full path follows after a carriage return, so the text names
    // the file that could not be reached.
    EXPECT_EQ(missing.error().text,
              Error(RunErr::PathNotFound) + QStringLiteral("\rH:\\NOWHERE\\LUMETA.LMF"));
    EXPECT_EQ(missing.error().number, RunErr::PathNotFound);
}

TEST_F(UserList, SetOwnStatusWritesOnlyTheStatus)
{
    writeList({{QStringLiteral("Alice"), UserAssigned}, {QStringLiteral("Smith"), UserAssigned}});
    setOwnName(QStringLiteral("SMITH"));
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 1);
    const QByteArray before = env.readFile(listPath());
    SetOwnStatus(users, settings.MaxRetries, UserInUse);
    QByteArray expected = before;
    // Smith's record starts at byte 45 and its status lies 31 bytes into it. Comparing the whole
    // file shows that no other byte changed.
    expected[45 + 31] = char(UserInUse);
    EXPECT_EQ(env.readFile(listPath()), expected);
    // Bytes 45 to 89 are record 2; a lock that stayed on them would keep other clients from
    // Smith's record.
    EXPECT_FALSE(IsRangeLockedByOther(listPath(), 45, 45));
    SetOwnStatus(users, settings.MaxRetries, UserAssigned);
    EXPECT_EQ(env.readFile(listPath()), before);
}

TEST_F(UserList, SetOwnStatusLeavesARecordDeletedMeanwhileDeleted)
{
    writeList({{QStringLiteral("Alice"), UserAssigned}, {QStringLiteral("Smith"), UserAssigned}});
    setOwnName(QStringLiteral("SMITH"));
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 1);
    // The administrator deletes Smith after the client has read the list.
    QByteArray deleted = env.readFile(listPath());
    deleted[45 + 31] = char(UserDeleted);
    env.writeFile(listPath(), deleted);
    // Tries the values of both signing on and signing off. The status now on disk decides, not the
    // one loaded earlier: writing either value would bring the deleted user back.
    for (int16_t status : {UserInUse, UserAssigned}) {
        SetOwnStatus(users, settings.MaxRetries, status);
        EXPECT_EQ(env.readFile(listPath()), deleted) << "status " << status;
    }
}

TEST_F(UserList, SetOwnStatusWaitsForAnotherProcessToRelease)
{
    writeList({{QStringLiteral("Alice"), UserAssigned}, {QStringLiteral("Smith"), UserAssigned}});
    setOwnName(QStringLiteral("SMITH"));
    ASSERT_EQ(LoadKnownUsers(users, settings).value_or(-1), 1);
    {
        // Let go after the first refused try: the retry after it finds the record free.
        LockHolder holder([&] {
            static RandomFile held;
            held.Open(listPath(), 45);
            // Record 2 is Smith's, the one that SetOwnStatus has to lock before it writes.
            held.Lock(2);
        });
        ASSERT_TRUE(holder.ok());
        // Releases the record from within the client's own first retry, so the test depends on no
        // timing. Being declared after holder, it is destroyed before the object it refers to.
        FirstRetry released([&holder] { holder.release(); });
        SetOwnStatus(users, settings.MaxRetries, UserInUse);
        EXPECT_EQ(FirstRetry::seen(), 1) << "refused once, then written";
        EXPECT_EQ(statusOnDisk(2), UserInUse);
    }
    {
        LockHolder holder([&] {
            static RandomFile held;
            held.Open(listPath(), 45);
            held.Lock(2);
        });
        ASSERT_TRUE(holder.ok());
        // With a low limit and no release the call comes back without writing, so the status is
        // still the one set in the first block.
        settings.MaxRetries = 2;
        SetOwnStatus(users, settings.MaxRetries, UserAssigned);
        EXPECT_EQ(statusOnDisk(2), UserInUse) << "gives up";
        EXPECT_TRUE(env.ui()->boxes.isEmpty()) << "silently";
        EXPECT_EQ(env.ui()->beeps, 0);
        holder.release();
    }
    // Checked after the holder has let go, so a lock found here could only come from the status
    // calls, including the one that gave up.
    EXPECT_FALSE(IsRangeLockedByOther(listPath(), 45, 45)) << "no lock left behind";
}

}  // namespace
