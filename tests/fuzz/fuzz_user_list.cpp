// The user list "LUMETA.LMF" as the client loads it.
#include "FuzzEnv.h"
#include "common/Config.h"
#include "common/MessageStore.h"

#include <cstdint>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzSetUp();
        MkDir(QStringLiteral("C:\\SRV"));
        return true;
    }();
    (void)ready;
    ClientSettings settings;
    settings.ServerDir = QStringLiteral("C:\\SRV\\");
    KnownUserList users;
    users.OwnUserTemplate.name = FixedField(QStringLiteral("JOHN SMITH"), 25);
    FuzzWriteFile(QStringLiteral("C:\\SRV\\LUMETA.LMF"), data, size);
    const int16_t n = LoadKnownUsers(users, settings).value_or(-1);
    if (n > int16_t(size / 45) || (n >= 0 && users.KnownUsers.size() <= n))
        __builtin_trap();
    for (qsizetype i = 0; i < qsizetype(size / 45); ++i) {
        const QByteArray raw(reinterpret_cast<const char*>(data) + i * 45, 45);
        if (UserRecord::fromBytes(raw).toBytes() != raw)
            __builtin_trap();  // every stored record reads back byte for byte
    }
    users.UserListFile.Close();
    FuzzUi->clear();
    return 0;
}
