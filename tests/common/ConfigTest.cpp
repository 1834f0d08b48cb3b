/*
 * Checks how settings are read from INI files and turned into 16-bit numbers, and how the shared
 * user list is counted and read entry by entry. The text readers hand back a string, empty when
 * the file or key is absent, and ProfileNumber then converts it. The user list tests share a
 * fixture that maps a server drive and writes the list's section, so each test supplies just the
 * lines below the section header.
 */
#include "common/Config.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

class SharedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drive has to be mapped before the folder on it can be made, and both must exist
        // before writeList puts the file there.
        env.mapDrive('H');
        env.makeDir(QStringLiteral("H:\\VANTAMSG"));
    }
    const QString ServerDir = QStringLiteral("H:\\VANTAMSG\\");
    void writeList(const QByteArray& body)
    {
        env.writeFile(QStringLiteral("H:\\VANTAMSG\\VMShare.ini"), "[Users List]\r\n" + body);
    }
    TestEnv env;
};

TEST(ProfileNumber, SixteenBitOrFallback)
{
    // Leading digits count and the rest is dropped, so "12abc" gives 12, and text without a number
    // gives 0, not the fallback. The fallback is for values outside 16 bits: "32768" with 50 gives
    // 50. "1e9" gives 0, not 1, so the exponent is read as part of the number.
    const struct {
        const char* text;
        int16_t fallback;
        int16_t value;
    } cases[] = {
        {"", 50, 0},           {"12", 0, 12},     {"  7", 0, 7},    {"abc", 9, 0},
        {"12abc", 0, 12},      {"-1", 0, -1},     {"2.5", 0, 2},    {"32767", 0, 32767},
        {"-32768", 0, -32768}, {"32768", 50, 50}, {"-40000", 3, 3}, {"1e9", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileNumber(QString::fromLatin1(c.text), c.fallback), c.value) << c.text;
}

TEST(ReadProfileText, CutsTheBufferAndDefaultsToEmpty)
{
    TestEnv env;
    env.writeFile(QStringLiteral("C:\\VANTAMSG\\VantaMsg.ini"),
                  "[Config]\r\nDirectory=H:\\VANTAMSG\\\r\nUserId=Smith                    \r\n"
                  "[MessDispConfig]\r\nbeep=-1\r\n");
    const QString f = QStringLiteral("C:\\VANTAMSG\\VantaMsg.ini");
    // Section and key are asked for in lower case though the file has capitals: the lookup ignores
    // case.
    EXPECT_EQ(ReadProfileText(f, QStringLiteral("config"), QStringLiteral("directory")),
              QStringLiteral("H:\\VANTAMSG\\"));
    // The value is stored with trailing blanks, which must be gone from the result.
    EXPECT_EQ(ReadProfileText(f, QStringLiteral("Config"), QStringLiteral("UserId")),
              QStringLiteral("Smith"));
    EXPECT_EQ(ReadProfileText(f, QStringLiteral("Config"), QStringLiteral("MaxRetries")),
              QString());
    EXPECT_EQ(ReadProfileText(QStringLiteral("C:\\NONE.INI"), QStringLiteral("Config"),
                              QStringLiteral("UserId")),
              QString());
    EXPECT_EQ(
        ProfileNumber(ReadProfileText(f, QStringLiteral("MessDispConfig"), QStringLiteral("beep"))),
        -1);
}

TEST(ReadWinIniText, ReadsTheProgramDirectory)
{
    TestEnv env;
    env.writeFile(QStringLiteral("C:\\WINDOWS\\WIN.INI"),
                  "[VantaMessage]\r\nDirectory=C:\\VANTAMSG\\\r\n");
    EXPECT_EQ(ReadWinIniText(QStringLiteral("VantaMessage"), QStringLiteral("Directory")),
              QStringLiteral("C:\\VANTAMSG\\"));
    EXPECT_EQ(ReadWinIniText(QStringLiteral("VantaMessage"), QStringLiteral("Other")), QString());
}

TEST_F(SharedList, CountListedUsers)
{
    EXPECT_EQ(CountListedUsers(ServerDir), 0) << "missing file";
    // A negative count is passed through as it stands, while 99999 does not fit 16 bits and
    // becomes 0, the same as an empty or missing key.
    const struct {
        QByteArray body;
        int16_t count;
    } cases[] = {{"NoUsers=-1\r\n", -1},
                 {"NoUsers= 4\r\n", 4},
                 {"NoUsers=\r\n", 0},
                 {"NoUsers=99999\r\n", 0},
                 {"Other=1\r\n", 0}};
    for (const auto& c : cases) {
        writeList(c.body);
        EXPECT_EQ(CountListedUsers(ServerDir), c.count) << c.body.constData();
    }
}

TEST_F(SharedList, ReadListedUser)
{
    writeList("NoUsers= 2\r\nUser0=John Smith, 1\r\nUser1=Brown, 12\r\nUser2=NoComma\r\n"
              "User3=Big, 70000\r\n");
    const ListedUsers list(ServerDir);
    // Preset values show that a read of an absent entry returns 0 and leaves both outputs alone.
    QString name = QStringLiteral("unchanged");
    int16_t number = 99;
    EXPECT_EQ(list.read(7, name, number), 0);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_EQ(number, 99);

    // The return value is the length of the whole entry, not of the name: "John Smith, 1" has 13
    // characters. The blank after the comma is skipped for the number.
    EXPECT_EQ(list.read(0, name, number), 13);
    EXPECT_EQ(name, QStringLiteral("John Smith"));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(list.read(1, name, number), 9);
    EXPECT_EQ(name, QStringLiteral("Brown"));
    EXPECT_EQ(number, 12);
    // An entry without a comma names no record.
    EXPECT_EQ(list.read(2, name, number), 7);
    EXPECT_EQ(name, QStringLiteral("NoComma"));
    EXPECT_EQ(number, 0);
    // 70000 does not fit 16 bits, so the number becomes 0, as it does for an entry without a
    // comma.
    EXPECT_EQ(list.read(3, name, number), 10);
    EXPECT_EQ(number, 0);
}

}  // namespace
