#pragma once
// Shared by the server setup tests: the application object, a private environment with the
// office share as drive H:, and the records as the data files must hold them, byte for byte.
#include "TestApplication.h"
#include "TestEnv.h"

#include "common/Result.h"
#include "server_setup/SetupState.h"

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

inline QByteArray Int16(int v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v & 0xff);
    b[1] = static_cast<char>((v >> 8) & 0xff);
    return b;
}

// 45 bytes of "LUMETA.LMF": name 25, number, write count, read count, status, file name 12.
inline QByteArray UserBytes(const QByteArray& name, int number, int status, const QByteArray& file,
                            int written = 0, int read = 0)
{
    return name.leftJustified(25, ' ') + Int16(number) + Int16(written) + Int16(read)
           + Int16(status) + file.leftJustified(12, ' ');
}

// 159 bytes of "VANTA.VTF": number, name 25, 0, "Out" in 128, status.
inline QByteArray VantaBytes(const QByteArray& name, int number, int status)
{
    return Int16(number) + name.leftJustified(25, ' ') + Int16(0)
           + QByteArray("Out").leftJustified(128, ' ') + Int16(status);
}

// The data files of an office that `count` users have joined, as the add leaves them:
// records 1 to count, every third user deleted since, message file names that fit their
// field ("G" and the record number minus one).
struct GeneratedUsers {
    QByteArray list, vanta;
};
inline GeneratedUsers GenerateUsers(int count)
{
    GeneratedUsers g;
    g.list.reserve(qsizetype(count) * 45);
    g.vanta.reserve(qsizetype(count) * 159);
    for (int n = 1; n <= count; ++n) {
        const QByteArray name = "Generated User " + QByteArray::number(n);
        const int status = n % 3 == 0 ? 0 : 1;
        g.list += UserBytes(name, n, status, "G" + QByteArray::number(n - 1) + ".LMI");
        g.vanta += VantaBytes(name, n, status);
    }
    return g;
}

// The status line a button of the user administration leaves (empty: unchanged).
inline QString StatusLine(const Result<QString>& outcome)
{
    return outcome.ok() ? outcome.value() : outcome.error().text;
}

class ServerSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        share = env.mapDrive('H');
    }

    const platform::RecordingUi::Box& lastBox() const
    {
        static const platform::RecordingUi::Box none{};
        return env.ui()->boxes.isEmpty() ? none : env.ui()->boxes.last();
    }

    TestEnv env;
    QString share;     // host directory of H:
    SetupState state;  // fresh for every test, as at program start
};
