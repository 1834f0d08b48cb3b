// An office of several Unix accounts on one share, each with the default umask: the
// administrator creates the share for the office's group, three people install their
// workstations, send each way and fetch; an account outside the group is told what it lacks.
// What a program makes in an environment root stays that account's own.
#include "AccountsOffice.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

constexpr gid_t Office = 47100;  // the office's group
const QString OfficeGroup = QStringLiteral("vantamsg-office");
const Account Admin{QStringLiteral("admin"), 47101, 47101, {Office}};
const Account Ann{QStringLiteral("ann"), 47102, 47102, {Office}};
const Account John{QStringLiteral("john"), 47103, 47103, {Office}};
const Account Carol{QStringLiteral("carol"), 47104, 47104, {Office}};
const Account Dan{QStringLiteral("dan"), 47105, 47105, {}};  // not in the office's group

const QString Server = QStringLiteral("H:\\VANTAMSG");

struct Entry {
    QString path;
    struct stat st;
};

// Every entry beneath a host folder, the folder first; links are not followed.
std::vector<Entry> EntriesBeneath(const QString& dir)
{
    std::vector<Entry> out;
    auto add = [&](const QString& p) {
        Entry e{p, {}};
        if (::lstat(QFile::encodeName(p).constData(), &e.st) == 0)
            out.push_back(e);
    };
    add(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        add(it.next());
    return out;
}

class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: the programs run as other accounts (setuid)";
        AccountsOffice::AddGroup(Office, OfficeGroup);
        for (const Account& a : {Admin, Ann, John, Carol, Dan})
            office.add(a);
        office.give(office.share(), Admin.who);
    }

    void createServer()
    {
        ASSERT_EQ(office.mapDrive(Admin.who, QStringLiteral("h:"), office.share()).status, 0);
        const AccountRun install = office.run(
            Admin.who, QStringLiteral("obrina"),
            {QStringLiteral("--install"), Server, QStringLiteral("--group"), OfficeGroup});
        ASSERT_EQ(install.status, 0) << install;
        for (const char* name : {"Ann Brown", "John Smith", "Carol Three", "Dan Four"}) {
            const AccountRun add = office.run(Admin.who, QStringLiteral("obrina"),
                                              {QStringLiteral("--server"), Server,
                                               QStringLiteral("--add"), QString::fromLatin1(name)});
            ASSERT_EQ(add.status, 0) << add;
        }
    }
    AccountRun installWorkstation(const Account& a, const QString& user)
    {
        EXPECT_EQ(office.mapDrive(a.who, QStringLiteral("a:"), office.kit()).status, 0);
        EXPECT_EQ(office.mapDrive(a.who, QStringLiteral("h:"), office.share()).status, 0);
        return office.run(a.who, QStringLiteral("peluda"),
                          {QStringLiteral("--from"), QStringLiteral("A:\\"), QStringLiteral("--to"),
                           QStringLiteral("C:\\VANTAMSG"), QStringLiteral("--server"), Server,
                           QStringLiteral("--user"), user});
    }
    AccountRun send(const Account& a, const QString& to, const QString& text)
    {
        return office.run(a.who, office.installedClient(a.who),
                          {QStringLiteral("--send"), QStringLiteral("--to"), to, text});
    }
    // The account's client fetches its user's messages, asked as a script would ask it.
    void fetch(const Account& a, int record)
    {
        office.startClient(a.who);
        AccountRun asked;
        ASSERT_TRUE(WaitUntil([&] {
            asked = office.run(a.who, office.installedClient(a.who),
                               {QStringLiteral("--get-messages")});
            return asked.status == 0;
        })) << "the client of "
            << a.who.toStdString() << " never answered: " << asked;
        ASSERT_TRUE(WaitUntil([&] {
            const UserRecord u = office.user(record);
            return u.writeCount > 0 && u.readCount == u.writeCount;
        })) << a.who.toStdString()
            << "'s messages were not fetched";
        const QString notes = office.root(a.who) + QStringLiteral("/drive_c/VANTAMSG/NOTES");
        ASSERT_TRUE(WaitUntil([&] { return !QDir(notes).entryList(QDir::Files).isEmpty(); }))
            << "no note was kept for " << a.who.toStdString();
    }

    AccountsOffice office;
};

TEST_F(AccountsTest, AnOfficeOfThreeAccountsSharesOneShare)
{
    ASSERT_NO_FATAL_FAILURE(createServer());
    struct stat share;
    ASSERT_EQ(::stat(QFile::encodeName(office.serverFile(QString())).constData(), &share), 0);
    EXPECT_EQ(share.st_gid, Office);
    EXPECT_EQ(share.st_mode & 07777, 02770u);

    // Each installation replaces VMShare.ini; the next account must still be able to.
    const AccountRun ann = installWorkstation(Ann, QStringLiteral("Ann Brown"));
    ASSERT_EQ(ann.status, 0) << ann;
    const AccountRun john = installWorkstation(John, QStringLiteral("John Smith"));
    ASSERT_EQ(john.status, 0) << john;
    const AccountRun carol = installWorkstation(Carol, QStringLiteral("Carol Three"));
    ASSERT_EQ(carol.status, 0) << carol;
    for (int r : {1, 2, 3})
        EXPECT_EQ(office.user(r).status, UserAssigned) << r;

    const AccountRun toJohn = send(Ann, QStringLiteral("John Smith"), QStringLiteral("From Ann"));
    EXPECT_EQ(toJohn.status, 0) << toJohn;
    const AccountRun toAnn = send(John, QStringLiteral("Ann Brown"), QStringLiteral("From John"));
    EXPECT_EQ(toAnn.status, 0) << toAnn;
    const AccountRun toBoth =
        send(Carol, QStringLiteral("Ann Brown"), QStringLiteral("From Carol"));
    EXPECT_EQ(toBoth.status, 0) << toBoth;

    ASSERT_NO_FATAL_FAILURE(fetch(John, 2));
    // The command line is no second client: it sends beside the running one.
    const AccountRun beside = send(John, QStringLiteral("Carol Three"), QStringLiteral("Beside"));
    EXPECT_EQ(beside.status, 0) << beside;
    ASSERT_NO_FATAL_FAILURE(fetch(Ann, 1));
    EXPECT_EQ(office.user(1).readCount, 2);

    // The share: the office's group throughout, group read and write, nothing for others.
    for (const Entry& e : EntriesBeneath(office.serverFile(QString()))) {
        SCOPED_TRACE(e.path.toStdString());
        EXPECT_EQ(e.st.st_gid, Office);
        if (S_ISDIR(e.st.st_mode))
            EXPECT_EQ(e.st.st_mode & 07777, 02770u);
        else
            EXPECT_EQ(e.st.st_mode & 0777, 0660u);
    }
    // Each environment root: the account's alone.
    for (const Account& a : {Ann, John, Carol}) {
        struct stat root;
        ASSERT_EQ(::stat(QFile::encodeName(office.root(a.who)).constData(), &root), 0);
        EXPECT_EQ(root.st_mode & 0777, 0700u) << a.who.toStdString();
        for (const Entry& e : EntriesBeneath(office.root(a.who))) {
            if (S_ISLNK(e.st.st_mode))
                continue;
            SCOPED_TRACE(e.path.toStdString());
            EXPECT_EQ(e.st.st_uid, a.uid);
            EXPECT_EQ(e.st.st_mode & 0077, 0u);
        }
    }
}

TEST_F(AccountsTest, AnAccountOutsideTheGroupIsToldWhatItLacks)
{
    ASSERT_NO_FATAL_FAILURE(createServer());
    const QString lacks = QStringLiteral("may not use the share folder H:\\VANTAMSG\\: it has no "
                                         "read and write permission on H:\\VANTAMSG\\ (owner "
                                         "vantamsg-admin, group vantamsg-office, mode 2770)");
    const AccountRun dan = installWorkstation(Dan, QStringLiteral("Dan Four"));
    EXPECT_NE(dan.status, 0) << dan;
    EXPECT_TRUE(dan.err.contains(lacks)) << dan;
    EXPECT_EQ(office.user(4).status, UserAdded) << "the name is left free";
    // The list only reads, so only reading is missing for it.
    const std::pair<QStringList, QString> calls[] = {
        {{QStringLiteral("--list")},
         QString(lacks).replace(QStringLiteral("read and write"), QStringLiteral("read"))},
        {{QStringLiteral("--add"), QStringLiteral("Eve Five")}, lacks}};
    for (const auto& [call, message] : calls) {
        const AccountRun admin = office.run(Dan.who, QStringLiteral("obrina"),
                                            QStringList{QStringLiteral("--server"), Server} + call);
        EXPECT_EQ(admin.status, 1) << admin;
        EXPECT_TRUE(admin.err.contains(message)) << admin;
    }

    // Installed while in the group, then taken out of it: the client says the same at its start.
    office.setGroups(Dan.who, {Office});
    const AccountRun installed = installWorkstation(Dan, QStringLiteral("Dan Four"));
    ASSERT_EQ(installed.status, 0) << installed;
    office.setGroups(Dan.who, {});
    const AccountRun sent = send(Dan, QStringLiteral("Ann Brown"), QStringLiteral("Hello"));
    EXPECT_EQ(sent.status, 1) << sent;
    EXPECT_TRUE(sent.err.contains(lacks)) << sent;
    EXPECT_EQ(office.user(1).writeCount, 0);
}

}  // namespace
