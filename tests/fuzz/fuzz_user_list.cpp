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
    if (n >= 0) {
        // Asked for a few names, the table holds the own record and, in their order, the records
        // of the whole table that have those names.
        QStringList names{QStringLiteral("JOHN SMITH"), QStringLiteral("NOBODY")};
        if (n >= 1)
            names << ComparableName(users.KnownUsers[n].name);
        QList<int> expected;  // entries of the whole table
        for (int k = 1; k <= n; ++k)
            for (const QString& name : names)
                if (HasComparableName(users.KnownUsers[k].name, name)) {
                    expected << k;
                    break;
                }
        KnownUserList some;
        some.OwnUserTemplate = users.OwnUserTemplate;
        if (LoadKnownUsers(some, settings, names).value_or(-1) != expected.size()
            || some.KnownUsers[0].position != users.KnownUsers[0].position
            || some.KnownUsers[0].recordNumber != users.KnownUsers[0].recordNumber)
            __builtin_trap();
        for (int k = 1; k <= expected.size(); ++k) {
            const UserRecord& whole = users.KnownUsers[expected[k - 1]];
            if (some.KnownUsers[k].position != whole.position
                || some.KnownUsers[k].toBytes() != whole.toBytes())
                __builtin_trap();
        }
        some.UserListFile.Close();
    }
    FuzzUi->clear();
    return 0;
}
