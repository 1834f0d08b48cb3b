#pragma once
// Test fixture of the client: a workstation and a server directory on real files in a private
// environment root, the client's settings pointing at them, and a main window on demand.
//
//   ClientOffice office;                         // users BROWN (own), SMITH, JONES
//   auto w = office.openWindow();                 // InitMainWindow has run on office.state
//   office.record(2).writeCount ...               // record 2 as it is in LUMETA.LMF now
#include "ControlByName.h"
#include "TestEnv.h"
#include "TestOffice.h"
#include "TestApplication.h"

#include "client/ClientState.h"
#include "client/StartClient.h"
#include "client/StorableInput.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "platform/files/Files.h"
#include "platform/files/Profile.h"
#include "platform/runtime/Text.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ThreeD.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QColor>
#include <QImage>
#include <QList>
#include <gtest/gtest.h>
#include <memory>

class ClientOffice : public OfficeEnv, public TestOffice {
public:
    const QString programDir = QStringLiteral("C:\\VANTAMSG\\");
    const QString serverDir = QStringLiteral("H:\\MSGSRV\\");

    explicit ClientOffice(const QList<OfficeUser>& users = DefaultUsers(), bool pictures = true)
        : TestOffice(env, users, {QStringLiteral("H:\\MSGSRV\\")})
    {
        EnsureApplication();
        env.makeDir(programDir);
        platform::WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"),
                                     QStringLiteral("C:\\VANTAMSG"));
        setConfig(QStringLiteral("Config"), QStringLiteral("Directory"),
                  QStringLiteral("H:\\MSGSRV"));
        setConfig(QStringLiteral("Config"), QStringLiteral("UserId"), QStringLiteral("Brown"));
        if (pictures)
            writePictures();
    }

    static QList<OfficeUser> DefaultUsers()
    {
        return {{QStringLiteral("BROWN"), UserAssigned, QStringLiteral("Brow0001.LMI")},
                {QStringLiteral("Smith"), UserAssigned, QStringLiteral("Smit0002.LMI")},
                {QStringLiteral("Jones"), UserAssigned, QStringLiteral("Jone0003.LMI")}};
    }

    // The client's settings as a start with the own user `userName` leaves them.
    void useSettings(const QString& userName = QStringLiteral("Brown"))
    {
        state.Settings.ProgramDir = programDir;
        state.Settings.ServerDir = serverDir;
        state.Settings.UserName = userName;
        state.Users.OwnUserTemplate = UserRecord();
        state.Users.OwnUserTemplate.name = FixedField(platform::UCase(userName), UserNameWidth);
    }

    // A main window on `state` after its load; nullptr when the load ended the client.
    std::unique_ptr<posend> openWindow(const QString& userName = QStringLiteral("Brown"))
    {
        useSettings(userName);
        auto w = std::make_unique<posend>(state);
        if (!w->InitMainWindow())
            return nullptr;
        return w;
    }

    void setConfig(const QString& section, const QString& key, const QString& value)
    {
        platform::WritePrivateProfileString(section, key, value,
                                            programDir + QStringLiteral("VantaMsg.ini"));
    }

    Sent deliver(int r, const QString& record) { return TestOffice::deliver(state, r, record); }

    // Small type pictures in the program directory, one colour each.
    void writePictures()
    {
        const char* names[] = {"MESSINFO.BMP", "MESSTELE.BMP", "MESSWARN.BMP", "MESSREMI.BMP",
                               "MESSURGE.BMP"};
        const Qt::GlobalColor colours[] = {Qt::blue, Qt::gray, Qt::green, Qt::magenta, Qt::red};
        for (int i = 0; i < 5; ++i) {
            QImage image(50, 50, QImage::Format_RGB32);
            image.fill(colours[i]);
            image.save(env.hostPath(programDir + QLatin1String(names[i])), "BMP");
        }
    }

    ClientState state;  // after the office: its user list file closes before the root goes
};
