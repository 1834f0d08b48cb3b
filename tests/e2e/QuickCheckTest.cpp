// A running client shows a message soon after it was sent, by itself: neither its timer's tick
// (set here to its longest) nor a fetch request brings it, and a note that waited while the
// client was off opens right after the client starts.
#include "Office.h"

#include "common/Constants.h"
#include "platform/files/Profile.h"

using namespace platform;

namespace {

TEST(QuickCheckOffice, NotesOpenInTheRunningClientWithoutATickOrAFetchRequest)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    {
        InRoot john(office.root(QStringLiteral("john")));
        ASSERT_TRUE(WritePrivateProfileString(
            QStringLiteral("MessDispConfig"), QStringLiteral("CheckMessage"),
            QStringLiteral("32767"), QStringLiteral("C:\\VANTAMSG\\VantaMsg.ini")));
    }
    auto send = [&](const QString& text) {
        return office.kivora(QStringLiteral("ann"),
                             {QStringLiteral("--send"), QStringLiteral("--to"),
                              QStringLiteral("John Smith"), QStringLiteral("--"), text});
    };
    auto shows = [&](const QString& topic, const QString& text) {
        return WaitUntil([&] {
            return office.viewerItem(QStringLiteral("john"), topic, QStringLiteral("messbox"))
                   == text;
        });
    };

    const ProgramRun waited = send(QStringLiteral("Sent before the client started"));
    ASSERT_EQ(waited.status, 0) << waited;
    QProcess& client = office.startClient(QStringLiteral("john"));
    EXPECT_TRUE(
        shows(QStringLiteral("message1"), QStringLiteral("Sent before the client started")));

    const ProgramRun sent = send(QStringLiteral("Sent while it waits"));
    ASSERT_EQ(sent.status, 0) << sent;
    EXPECT_TRUE(shows(QStringLiteral("message2"), QStringLiteral("Sent while it waits")));
    ASSERT_TRUE(WaitUntil([&] { return office.user(Office::John).readCount == 2; }));
    EXPECT_EQ(office.user(Office::John).status, UserInUse);
    EXPECT_EQ(client.state(), QProcess::Running);
}

}  // namespace
