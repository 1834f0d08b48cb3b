// The beep on receipt: a fetch with the beep option starts each note's viewer so that it plays
// the receipt sound through the sound service (noted by the viewer process in the file that
// VANTAMSG_SOUND_LOG names); without the option the note comes silently.
#include "KitViewer.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/NoteDelivery.h"

namespace {

const QString Message =
    QStringLiteral("tele@@SMITH                    "
                   "@@Brown@@0171@@22@@19-12-2026@@18:18@@Jones@@Ring Brown at six@@");

TEST(ReceiptSound, AFetchWithTheBeepOptionPlaysItInTheNewNote)
{
    EnsureApplication();
    if (const QString missing = KitViewerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    for (const bool beep : {true, false}) {
        SCOPED_TRACE(beep ? "beep on receipt" : "no beep");
        StoreOffice office;
        InstallKitViewer(office);
        office.state.Settings.BeepOnReceipt = beep;
        const QString sounds = office.env.scratch() + QStringLiteral("/sounds");
        qputenv("VANTAMSG_SOUND_LOG", QFile::encodeName(sounds));
        ASSERT_EQ(office.deliver(1, Message), Sent::Ok);
        FetchToJournal(office.state, OpenErrorBox);
        // The viewer asks for its sound before it serves its note, so it has asked by now.
        EXPECT_TRUE(WaitUntil([] { return ShownTexts() == QStringList{"Ring Brown at six"}; }))
            << ShownTexts().join('|').toStdString();
        qunsetenv("VANTAMSG_SOUND_LOG");
        QFile log(sounds);
        const QByteArray asked = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        EXPECT_EQ(asked, beep ? QByteArray("message-new-instant\n") : QByteArray());
        EndAllViewers();
        ASSERT_TRUE(WaitUntil([] { return RunningViewerTopics().isEmpty(); }));
    }
}

}  // namespace
