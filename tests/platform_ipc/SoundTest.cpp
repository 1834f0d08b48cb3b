// The desktop's event sounds on a machine without a sound card, as a person reads the terminal:
// the program's own line, once in the session, and nothing of the sound library's own
// complaints.
#include "IpcFixture.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>

namespace {

TEST(EventSounds, NoSoundDeviceIsOneLineOfTheLog)
{
    if (!QDir(QStringLiteral("/proc/asound")).entryList({QStringLiteral("card*")}).isEmpty())
        GTEST_SKIP() << "this machine has a sound card";
    QLibrary canberra(QStringLiteral("canberra"), 0), alsa(QStringLiteral("asound"), 2);
    if (!canberra.load() || !alsa.load())
        GTEST_SKIP() << "libcanberra or ALSA is not installed: no sound is tried";

    QTemporaryDir runtime;  // the session's: no sound server's socket in it
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const char* name : {"PULSE_SERVER", "QT_LOGGING_RULES", "QT_MESSAGE_PATTERN"})
        e.remove(QLatin1String(name));
    // Each note is a process of its own: the first of the session says it, the others do not.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "second");
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(IPC_PEER),
                {QStringLiteral("sound"), QStringLiteral("alarm-clock-elapsed"),
                 QStringLiteral("message-new-instant"), QStringLiteral("alarm-clock-elapsed")});
        ASSERT_TRUE(p.waitForStarted(120000));
        const qint64 pid = p.processId();
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "played\n");
        const QString line =
            QStringLiteral("platform_ipc_peer[%1] vantamsg.sound warning: no sound device was "
                           "found; sounds ring the bell instead\n")
                .arg(pid);
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).toStdString(),
                  first ? line.toStdString() : std::string());
    }
}

}  // namespace
