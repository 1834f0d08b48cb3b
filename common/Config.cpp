#include "common/Config.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/files/Profile.h"
#include "platform/runtime/Text.h"

using namespace platform;

const char* const WorkstationConfigFile = "VantaMsg.ini";
const char* const SharedConfigFile = "VMShare.ini";
const char* const UserListFileName = "LUMETA.LMF";
const char* const VantaUserFileName = "VANTA.VTF";
const char* const MessageDirName = "Message";

namespace {
constexpr int ProfileBufferSize = 128;
constexpr int SharedBufferSize = 50;
const QString UsersListSection = QStringLiteral("Users List");

QString WithoutBlanks(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}
}

QString ReadProfileText(const QString& dosFile, const QString& section, const QString& key)
{
    QString buffer(ProfileBufferSize, QLatin1Char(' '));
    GetPrivateProfileString(section, key, QString(), buffer, ProfileBufferSize, dosFile);
    return StripTrailing(buffer);
}

QString ReadWinIniText(const QString& section, const QString& key)
{
    QString buffer(ProfileBufferSize, QLatin1Char(' '));
    GetProfileString(section, key, QString(), buffer, ProfileBufferSize);
    return StripTrailing(buffer);
}

int16_t ProfileNumber(const QString& text, int16_t fallback) { return CIntOr(Val(text), fallback); }

namespace {
// The value of "NoUsers" as read into the 50-blank buffer.
int16_t CountFrom(const QString& buffer) { return ProfileNumber(Trim(StripTrailing(buffer)), 0); }
}

ListedUsers::ListedUsers(const QString& serverDir)
    : file_(serverDir + QLatin1String(SharedConfigFile))
{
}

// The shared user list is read into a 50-blank buffer; returns the count of characters read.
int ListedUsers::readKey(const QString& key, QString& buffer) const
{
    buffer = QString(SharedBufferSize, QLatin1Char(' '));
    return file_.get(UsersListSection, key, QString(), buffer, SharedBufferSize);
}

int16_t ListedUsers::count() const
{
    QString buffer;
    readKey(QStringLiteral("NoUsers"), buffer);
    return CountFrom(buffer);
}

int ListedUsers::read(int16_t keyNumber, QString& name, int16_t& number) const
{
    QString buffer;
    const int length = readKey(QStringLiteral("User") + QString::number(keyNumber), buffer);
    if (length > 0) {
        const qsizetype comma = buffer.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            name = buffer.left(comma);
            number = ProfileNumber(WithoutBlanks(StripTrailing(buffer.mid(comma + 1))), 0);
        } else {
            // Never written by the suite: the whole entry is taken as the name, with no record.
            name = buffer.left(length);
            number = 0;
        }
    }
    return length;
}

int16_t CountListedUsers(const QString& serverDir)
{
    // The count leads the list: a client's start reads no further than it.
    QString buffer(SharedBufferSize, QLatin1Char(' '));
    GetPrivateProfileKey(UsersListSection, QStringLiteral("NoUsers"), QString(), buffer,
                         SharedBufferSize, serverDir + QLatin1String(SharedConfigFile));
    return CountFrom(buffer);
}
