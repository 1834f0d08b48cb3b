// Notes in a Wayland session: the client and its notes run on XWayland, where each note opens
// at its place in the cascade, not where the compositor would put it, and on Wayland itself
// where there is no XWayland. Weston runs headless; the notes' places are read from the X
// server.
#include "HeadlessWeston.h"
#include "NoteItems.h"
#include "e2e/Office.h"

#include "common/Config.h"
#include "platform/files/Profile.h"
#include "platform/runtime/RunError.h"

#include <QFile>
#include <QLibraryInfo>
#include <QPoint>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <vector>

using namespace platform;

namespace {

const QString JohnSmith = QStringLiteral("John Smith");

// John's client on the desktop `session`, and one note for each of `types`, sent by Ann.
void ReceiveNotes(Office& office, const QProcessEnvironment& session,
                  const std::vector<const char*>& types)
{
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    {
        // Notes open as windows (not minimised), as they would for the person.
        InRoot john(office.root(QStringLiteral("john")));
        ASSERT_TRUE(WritePrivateProfileString(
            QStringLiteral("MessDispConfig"), QStringLiteral("display"), QStringLiteral("-1"),
            QStringLiteral("C:\\VANTAMSG\\") + QLatin1String(WorkstationConfigFile)));
    }
    office.showOn(QStringLiteral("john"), session);
    QProcess& client = office.startClient(QStringLiteral("john"));
    ASSERT_TRUE(WaitUntil([&] {
        return office.user(Office::John).status == UserInUse
               || client.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(client.state(), QProcess::Running);
    for (const char* type : types) {
        const ProgramRun sent = office.kivora(
            QStringLiteral("ann"),
            {QStringLiteral("--send"), QStringLiteral("--to"), JohnSmith, QStringLiteral("--type"),
             QLatin1String(type), QStringLiteral("--date"), QStringLiteral("19-12-2026"),
             QStringLiteral("--time"), QStringLiteral("9:05"), QStringLiteral("--"),
             QStringLiteral("A note of type ") + QLatin1String(type)});
        ASSERT_EQ(sent.status, 0) << sent;
    }
    ProgramRun fetch;
    ASSERT_TRUE(WaitUntil([&] {
        fetch = office.kivora(QStringLiteral("john"), {QStringLiteral("--get-messages")});
        return fetch.status == 0;
    })) << fetch;
}

}  // namespace

TEST(WaylandSession, NotesOpenAtTheirCascadeThroughXWayland)
{
    EnsureCoreApplication();
    HeadlessWeston weston;  // ends after the office's programs
    if (!weston.start(true))
        GTEST_SKIP() << weston.reason.toStdString();
    Office office;
    ASSERT_NO_FATAL_FAILURE(
        ReceiveNotes(office, weston.session(), {"info", "tele", "warn", "remi", "urge"}));

    // Note n's frame at 500 + 500 (n - 1), 400 + 650 (n - 1) twips, 15 twips a pixel; its
    // contents lie within, by the window manager's border and title bar, alike for every note.
    const std::map<QString, QPoint> cascade = {
        {QStringLiteral("Message 1 - 9:05"), {33, 27}},
        {QStringLiteral("Message 2 - 9:05"), {67, 70}},
        {QStringLiteral("Message 3 - 9:05"), {100, 113}},
        {QStringLiteral("Message 4 - 9:05"), {133, 157}},
        {QStringLiteral("Message 5 - 9:05"), {167, 200}},
    };
    // Each note is placed once its window is mapped and framed: wait for all five in place.
    // A note's contents lie within its frame by the window manager's border and title bar,
    // under 64 pixels; a note mapped before the manager framed it may sit a few pixels off the
    // others, never at a place of the compositor's own.
    const auto offset = [&](const std::map<QString, QPoint>& shown, const QString& title) {
        return shown.at(title) - cascade.at(title);
    };
    const auto inPlace = [&](const std::map<QString, QPoint>& shown) {
        for (const auto& [title, at] : cascade) {
            if (!shown.count(title))
                return false;
            const QPoint off = offset(shown, title);
            if (off.x() < 0 || off.x() >= 64 || off.y() < 0 || off.y() >= 64)
                return false;
        }
        return true;
    };
    std::map<QString, QPoint> shown;
    WaitUntil([&] {
        shown = weston.windows();
        return inPlace(shown);
    });
    for (const auto& [title, at] : cascade) {
        ASSERT_TRUE(shown.count(title)) << title.toStdString() << " is no X window";
        const QPoint off = offset(shown, title);
        EXPECT_TRUE(off.x() >= 0 && off.x() < 64 && off.y() >= 0 && off.y() < 64)
            << title.toStdString() << " shows at " << shown[title].x() << "," << shown[title].y()
            << ", not within a frame of its place " << at.x() << "," << at.y();
    }
    // The notes keep their order and spacing: one note's offset from its place is another's
    // within a few pixels.
    const QPoint first = offset(shown, cascade.begin()->first);
    for (const auto& [title, at] : cascade) {
        const QPoint d = offset(shown, title) - first;
        EXPECT_TRUE(std::abs(d.x()) <= 8 && std::abs(d.y()) <= 8)
            << title.toStdString() << " is " << d.x() << "," << d.y() << " off the first note";
    }
}

// Where the session has no X server the programs run on Wayland itself: the client and each
// note start and show.
TEST(WaylandSession, WithoutXWaylandTheNotesRunOnWayland)
{
    EnsureCoreApplication();
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    if (!QFile::exists(plugins + QStringLiteral("/platforms/libqwayland-generic.so")))
        GTEST_SKIP() << "Qt's Wayland platform (qt6-wayland) is not installed";
    HeadlessWeston weston;
    if (!weston.start(false))
        GTEST_SKIP() << weston.reason.toStdString();
    Office office;
    ASSERT_NO_FATAL_FAILURE(ReceiveNotes(office, weston.session(), {"tele", "urge"}));
    for (const char* topic : {"message1", "message2"}) {
        EXPECT_TRUE(WaitUntil([&] {
            try {
                return DdeLink::TopicAnswers(QStringLiteral("Lumeta"), QLatin1String(topic))
                       && RequestNoteItem(QLatin1String(topic), QStringLiteral("vesk"))
                              .startsWith(QStringLiteral("Message "));
            } catch (const RunError&) {
                return false;
            }
        })) << topic;
    }
}
