// The scripted actions' own rules: their parsing, the field limits they share with the form,
// and the running client's answer to a request from another process. (The actions through the
// real programs are tested in tests/e2e.)
#include "ClientOffice.h"

#include "client/CommandLine.h"
#include "client/Receiving.h"
#include "client/Sending.h"
#include "client/ViewerHandoff.h"

namespace {

TEST(ClientCommandLine, OnlyTheActionsLeaveTheWindow)
{
    EXPECT_TRUE(IsClientAction({QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("x")}));
    EXPECT_TRUE(IsClientAction({QStringLiteral("--get-messages")}));
    EXPECT_TRUE(IsClientAction({QStringLiteral("--users")}));
    // Anything else is the window's user name, as it always was.
    EXPECT_FALSE(IsClientAction({}));
    EXPECT_FALSE(IsClientAction({QStringLiteral("smith")}));
    EXPECT_FALSE(IsClientAction({QStringLiteral("John"), QStringLiteral("--send")}));
}

TEST(ClientCommandLine, SendOptions)
{
    SendOptions o;
    QString error;
    ASSERT_TRUE(ParseSendOptions({QStringLiteral("Call"), QStringLiteral("--to"), QStringLiteral("Smith"),
                                  QStringLiteral("--type"), QStringLiteral("URGE"), QStringLiteral("me"),
                                  QStringLiteral("--"), QStringLiteral("--soon")},
                                 o, error))
        << error.toStdString();
    EXPECT_EQ(o.to, QStringLiteral("Smith"));
    EXPECT_EQ(o.typeCode, QStringLiteral("urge"));          // the stored code, whatever the case
    EXPECT_EQ(o.words, (QStringList{QStringLiteral("Call"), QStringLiteral("me"), QStringLiteral("--soon")}));
    EXPECT_FALSE(o.date);
    EXPECT_FALSE(o.time);

    SendOptions empty;
    ASSERT_TRUE(ParseSendOptions({QStringLiteral("--to"), QStringLiteral("Smith"), QStringLiteral("--date"),
                                  QString(), QString()},
                                 empty, error));
    EXPECT_EQ(empty.date, QString());                        // given empty: stays empty
    EXPECT_EQ(empty.typeCode, QStringLiteral("info"));
}

TEST(ClientCommandLine, FieldLimitsAreTheForms)
{
    ClientOffice office;
    posend w;
    EXPECT_EQ(w.ui->fromfield->maxLength(), FromFieldLength);
    EXPECT_EQ(w.ui->intel->maxLength(), TelFieldLength);
    EXPECT_EQ(w.ui->inext->maxLength(), ExtFieldLength);
    EXPECT_EQ(w.ui->datefield->maxLength(), DateFieldLength);
    EXPECT_EQ(w.ui->timefield->maxLength(), TimeFieldLength);
    EXPECT_EQ(w.ui->takenfield->maxLength(), TakenFieldLength);
}

TEST(ClientCommandLine, RunningClientFetchesAfterAnsweringTheRequest)
{
    ClientOffice office({{QStringLiteral("BROWN"), UserAssigned, QStringLiteral("Brow0001.LMI"), 1, 0}});
    office.env.writeFile(office.messagePath(1), QByteArray("04010406") + QByteArray(392, ' ') + "hello");
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    QStringList handed;
    SetViewerHandoffForTests([&](const QString& record) {
        handed << record;
        return true;
    });
    MinutesSincePoll = 3;

    EXPECT_EQ(AnswerClientCommand(*w, QStringLiteral("get-messages")), QLatin1String(CommandAccepted));
    EXPECT_TRUE(handed.isEmpty());                           // the caller is answered first
    QCoreApplication::processEvents();
    EXPECT_EQ(handed, QStringList{QStringLiteral("hello")});
    EXPECT_EQ(MinutesSincePoll, 0);
    EXPECT_EQ(office.user(1).readCount, 1);

    EXPECT_EQ(AnswerClientCommand(*w, QStringLiteral("reboot")),
              QStringLiteral("unknown command: reboot"));
    SetViewerHandoffForTests({});
    CloseMainWindow(*w);
}

} // namespace
