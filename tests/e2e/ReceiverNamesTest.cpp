// `kivora --send` finds its receiver in the user list as the window's list does: blanks around
// the name and the case of its letters (also the code page's accented ones) do not count, and
// a name that is only part of another's is no receiver.
#include "Office.h"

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

}  // namespace
