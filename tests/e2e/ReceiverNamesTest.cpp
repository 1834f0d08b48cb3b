// `kivora --send` finds its receiver in the user list as the window's list does: blanks around
// the name and the case of its letters (also the code page's accented ones) do not count, and
// a name that is only part of another's is no receiver.
#include "Office.h"

#include "common/Constants.h"

namespace {

TEST(ReceiverNames, ASendFindsItsReceiverWhateverTheCaseAndTheBlanksAround)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    const ProgramRun add =
        office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                       QStringLiteral("--add"), QString::fromUtf8("\xc3\x89mile Zola")});
    ASSERT_EQ(add.status, 0) << add;
    // Only a user a workstation has taken receives.
    ASSERT_NO_FATAL_FAILURE(
        office.installWorkstation(QStringLiteral("emile"), QString::fromUtf8("\xc3\x89mile Zola")));
    struct Case {
        const char* to;  // UTF-8
        int status;
        const char* receiver;
    };
    const Case cases[] = {
        {"John Smith", 0, "John Smith"},
        {"  JOHN smith ", 0, "John Smith"},
        {"\xc3\xa9MILE ZOLA", 0, "\xc3\x89mile Zola"},
        {"John Smit", 1, nullptr},
        {"John Smithe", 1, nullptr},
        {"John  Smith", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const ProgramRun r = office.kivora(QStringLiteral("ann"),
                                           {QStringLiteral("--send"), QStringLiteral("--to"),
                                            QString::fromUtf8(c.to), QStringLiteral("Hello")});
        EXPECT_EQ(r.status, c.status) << r;
        if (c.receiver)
            EXPECT_EQ(r.out, QStringLiteral("Message Sent - ") + QString::fromUtf8(c.receiver)
                                 + QLatin1Char('\n'));
        else
            EXPECT_TRUE(r.err.contains(QStringLiteral("is not in the user list"))) << r;
    }
    EXPECT_EQ(office.user(Office::John).writeCount, 2);
    EXPECT_EQ(office.user(3).writeCount, 1);
}

// The records a long-lived share collects: a name stored with blanks before it, two users whose
// names differ only in case, a deleted user, a name deleted and added again, a second record of
// the own name, a user added but never taken by a workstation, a blank name, a name holding a
// terminal's escape sequence. A send picks its receiver from what --users lists, by the same
// rules.
TEST(ReceiverNames, ASendChoosesAmongTheUsersThatUsersLists)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    struct Stored {
        const char* name;
        int16_t status;
    };
    const Stored added[] = {
        {"  Lead Blank", UserAssigned}, {"Twin", UserAssigned}, {"TWIN", UserInUse},
        {"Gone", UserDeleted},          {"Back", UserDeleted},  {"Back", UserAssigned},
        {"Ann Brown", UserAssigned},    {"Fresh", UserAdded},   {"", UserAssigned},
        {"Eve\x1b[2J", UserAssigned},
    };
    QFile list(office.serverFile(QStringLiteral("LUMETA.LMF")));
    ASSERT_TRUE(list.open(QIODevice::Append));
    int r = int(list.size() / UserRecordSize);
    ASSERT_EQ(r, 2);
    for (const Stored& s : added) {
        UserRecord u;
        u.name = FixedField(QString::fromLatin1(s.name), UserNameWidth);
        u.recordNumber = int16_t(++r);
        u.status = s.status;
        u.messageFile = FixedField(QStringLiteral("R%1.LMI").arg(r), MessageFileNameWidth);
        ASSERT_EQ(list.write(u.toBytes()), UserRecordSize);
        QFile message(office.serverFile(QStringLiteral("Message/") + u.trimmedMessageFile()));
        ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    }
    list.close();

    const ProgramRun users = office.kivora(QStringLiteral("ann"), {QStringLiteral("--users")});
    ASSERT_EQ(users.status, 0) << users;
    // The own user first: its last record. No control character reaches the terminal.
    EXPECT_EQ(users.out.toStdString(),
              "Ann Brown\nJohn Smith\n  Lead Blank\nTwin\nTWIN\nBack\nEve\\x1b[2J\n");

    struct Case {
        QStringList to;
        int status;
        QString out;
        QString err;           // a part of it; empty for none at all
        QList<int> receivers;  // the records that got the note
    };
    const QString several =
        QStringLiteral("several users are called twin; the message was not sent to them.");
    const Case cases[] = {
        {{"Lead Blank"}, 0, "Message Sent -   Lead Blank\n", {}, {3}},
        {{"twin"}, 1, {}, several, {}},
        {{"Gone"}, 1, {}, "Gone is not in the user list", {}},
        {{"back"}, 0, "Message Sent - Back\n", {}, {8}},
        {{"ANN BROWN"}, 0, "Message Sent - Ann Brown\n", {}, {9}},
        {{"Fresh"}, 1, {}, "Fresh is not in the user list", {}},
        {{"twin", "BACK", "John Smith", " lead blank"},
         1,
         "Message Sent - Back\nMessage Sent - John Smith\nMessage Sent -   Lead Blank\n",
         several,
         {8, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.join(QLatin1Char(',')).toStdString());
        QList<int16_t> before;
        for (int k = 1; k <= r; ++k)
            before << office.user(k).writeCount;
        QStringList args{QStringLiteral("--send")};
        for (const QString& to : c.to)
            args << QStringLiteral("--to") << to;
        args << QStringLiteral("Hello");
        const ProgramRun sent = office.kivora(QStringLiteral("ann"), args);
        EXPECT_EQ(sent.status, c.status) << sent;
        EXPECT_EQ(sent.out.toStdString(), c.out.toStdString());
        if (c.err.isEmpty())
            EXPECT_TRUE(sent.err.isEmpty()) << sent;
        else
            EXPECT_TRUE(sent.err.contains(c.err)) << sent;
        for (int k = 1; k <= r; ++k)
            EXPECT_EQ(office.user(k).writeCount - before[k - 1], c.receivers.contains(k) ? 1 : 0)
                << "record " << k;
    }
}

}  // namespace
