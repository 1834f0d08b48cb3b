// The programs' windows as a screen reader reads them: the real programs (the client in an
// office of its own) on an X display of the test's own (Xvfb) with Qt's accessibility bridge
// on, read over an accessibility bus (at-spi-bus-launcher) by atspi_check.py, which prints each
// window's tree and fails on a window read as no frame or dialog, a part of a window read as a
// window, an unnamed control, a name with its padding or colon, or two entries of one name.
#include "XDisplay.h"
#include "e2e/Office.h"
#include "viewer/ViewerFixture.h"

#include "common/Constants.h"
#include "platform/bus/Dde.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>

using namespace platform;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");  // Debian's, with python3-pyatspi
const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kCheck = QStringLiteral(VANTAMSG_SOURCE_DIR "/tests/accessibility/atspi_check.py");

QString Program(const char* path)
{
    return QStringLiteral(VANTAMSG_BUILD_DIR "/") + QLatin1String(path);
}

// What this machine lacks to read windows over AT-SPI; empty when nothing.
QString MissingReader()
{
    if (!QFileInfo(kBusLauncher).isExecutable())
        return QStringLiteral("no at-spi-bus-launcher (Debian package at-spi2-core)");
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0)
        return QStringLiteral("no pyatspi for %1 (Debian package python3-pyatspi)").arg(kPython);
    return {};
}

struct Reading {
    int status = -1;
    QString out;
};

class AccessibilityTest : public ViewerTest {
protected:
    void SetUp() override
    {
        if (const QString missing = MissingReader(); !missing.isEmpty())
            GTEST_SKIP() << "cannot read windows over AT-SPI: " << missing.toStdString();
        if (!display_.start())
            GTEST_SKIP() << display_.reason.toStdString();
        session_ = QProcessEnvironment::systemEnvironment();
        session_.insert(QStringLiteral("DISPLAY"), display_.display);
        session_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        session_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        session_.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

        // The accessibility bus, announced on the test's own session bus.
        StartInOwnGroup(bus_, kBusLauncher, {QStringLiteral("--launch-immediately")}, session_);
        bus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bus_.start();
        const bool announced = WaitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.a11y.Bus"));
        });
        if (!announced)
            GTEST_SKIP() << "at-spi-bus-launcher announced no accessibility bus";
    }
    void TearDown() override
    {
        for (auto& p : programs_)
            EndGroup(*p);
        EndGroup(bus_);
    }

    QProcess& start(const QString& program, const QStringList& args = {})
    {
        programs_.push_back(std::make_unique<QProcess>());
        QProcess& p = *programs_.back();
        StartInOwnGroup(p, program, args, session_);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000)) << program.toStdString();
        return p;
    }

    // The windows of `application` read from the one titled `window` on, through `steps`.
    Reading read(const QString& application, const QString& window, const QStringList& steps = {})
    {
        QProcess reader;
        reader.setProcessEnvironment(session_);
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(kPython, QStringList{kCheck, application, window} + steps);
        Reading r;
        if (!reader.waitForFinished(240000)) {
            reader.kill();
            reader.waitForFinished();
        }
        r.out = QString::fromUtf8(reader.readAll());
        r.status = reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1;
        return r;
    }

    // The test's display for the programs an office starts: its X server, Qt's X11 platform and
    // the accessibility bridge.
    QProcessEnvironment desktop() const
    {
        QProcessEnvironment e;
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"})
            e.insert(QLatin1String(name), session_.value(QLatin1String(name)));
        return e;
    }

private:
    VirtualDisplay display_;  // declared first: it ends after what runs on it
    QProcess bus_;
    QProcessEnvironment session_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};

void Poke(const QString& topic, const QString& text)
{
    DdeLink link;
    link.LinkTopic = QStringLiteral("Lumeta|") + topic;
    link.LinkItem = QStringLiteral("sendtext");
    link.LinkTimeoutMs = DefaultLinkTimeoutMs();
    link.SetLinkMode(1);
    link.LinkPoke(text);
    link.SetLinkMode(0);
}

TEST_F(AccessibilityTest, TheNoteAndItsAlarmDialogReadAsTheyShow)
{
    start(Program("viewer/lumeta"), {QStringLiteral("C:\\PICS\\ 1 0 0")});
    ASSERT_TRUE(WaitUntil(
        [] { return DdeLink::TopicAnswers(QStringLiteral("Lumeta"), QStringLiteral("vesk")); }));
    Poke(QStringLiteral("vesk"), Record(TeleFields()));
    const Reading r =
        read(QStringLiteral("lumeta"), QStringLiteral(""), {QStringLiteral("--alarm")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    std::printf("%s", qPrintable(r.out));
}

TEST_F(AccessibilityTest, TheServerSetupsWindowsReadAsTheyShow)
{
    start(Program("server_setup/obrinaw"));
    const Reading r = read(QStringLiteral("obrina"), QStringLiteral("Server Setup"),
                           {QStringLiteral("--open"),
                            QStringLiteral("Setup For The First Time=Create Server Directory")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    std::printf("%s", qPrintable(r.out));
}

TEST_F(AccessibilityTest, TheWorkstationSetupsWindowsReadAsTheyShow)
{
    start(Program("workstation_setup/peludaw"));
    const Reading r =
        read(QStringLiteral("peluda"), QStringLiteral("User Setup"),
             {QStringLiteral("--open"), QStringLiteral("Continue=Application SetUp")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    std::printf("%s", qPrintable(r.out));
}

TEST_F(AccessibilityTest, TheClientsWindowsReadAsTheyShow)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    office.showOn(QStringLiteral("ann"), desktop());
    QProcess& client = office.startClient(QStringLiteral("ann"));
    ASSERT_TRUE(WaitUntil([&] {
        return office.user(Office::Ann).status == UserInUse
               || client.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(client.state(), QProcess::Running);
    // The main window with its receiver list open, each of its menus, then each window its
    // menus open: the item chosen, the window's title, the button that closes it.
    QStringList steps{QStringLiteral("--show"), QStringLiteral("To=list"),
                      QStringLiteral("--menus")};
    const struct {
        const char* item;
        const char* window;
        const char* close;
    } opened[] = {
        {"Received Message...", "Options - Receive Message", "Cancel"},
        {"Check Message...", "Options- Check Message", "Cancel"},
        {"About...", "About Message", "OK"},
        {"History...", "History", "Close"},
    };
    for (const auto& o : opened)
        steps << QStringLiteral("--choose")
              << QLatin1String(o.item) + QLatin1Char('=') + QLatin1String(o.window)
              << QStringLiteral("--close") << QLatin1String(o.close);
    const Reading r = read(QStringLiteral("kivora"), QStringLiteral("Kivora"), steps);
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    std::printf("%s", qPrintable(r.out));
}

}  // namespace
