// A profile file written by another program (or damaged): reads and a one-line write.
#include "FuzzEnv.h"
#include "platform/files/Profile.h"

#include <QFile>
#include <cstdint>

using namespace platform;

// Writes the input as a profile file, reads sixteen section and key pairs from it, then writes one
// value and reads that back, trapping on a wrong length or value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs FuzzSetUp once for the process, at the first input.
    static const bool ready = (FuzzSetUp(), true);
    (void)ready;
    const QString file = QStringLiteral("C:\\FUZZ.INI");
    FuzzWriteFile(file, data, size);
    static const char* const sections[] = {"Users List", "Config", "", "x"};
    static const char* const keys[] = {"NoUsers", "User0", "Directory", ""};
    for (const char* s : sections)
        for (const char* k : keys) {
            QString buffer(50, QLatin1Char(' '));
            const int n = GetPrivateProfileString(QLatin1String(s), QLatin1String(k), QString(),
                                                  buffer, 50, file);
            // The count leaves out the terminating null, so a buffer of 50 gives back 49 at most.
            if (n < 0 || n > 49)
                __builtin_trap();
        }
    // A write changes one line: reading it back gives the value.
    if (WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("UserId"),
                                  QStringLiteral("Ann Brown"), file)) {
        QString buffer(128, QLatin1Char(' '));
        const int n = GetPrivateProfileString(QStringLiteral("Config"), QStringLiteral("UserId"),
                                              QString(), buffer, 128, file);
        // The buffer starts as 128 spaces, so only its first n characters are the value: 9 for
        // "Ann Brown".
        if (buffer.left(n) != QStringLiteral("Ann Brown"))
            __builtin_trap();
    }
    return 0;
}
