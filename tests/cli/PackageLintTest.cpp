// What Debian's own tools say about the package: lintian on the .deb, the AppStream and
// desktop entry validators on the installed descriptions, mandoc on the manual pages. Each
// check is skipped, with its reason, where its tool is not installed (scripts/test installs
// them all).
#include "InstalledTree.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tool's path; empty when it is not installed.
QString Tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

// The lines of `out` that start with one of `tags` ("E: ", "W: " ...).
QStringList LinesStartingWith(const QString& out, const QStringList& tags)
{
    QStringList lines;
    for (const QString& line : out.split(u'\n'))
        for (const QString& tag : tags)
            if (line.startsWith(tag))
                lines << line;
    return lines;
}

TEST(PackageLint, LintianFindsNoErrorNorWarningAndTheProgramsAreHardened)
{
    const QString lintian = Tool("lintian");
    if (lintian.isEmpty())
        GTEST_SKIP() << "lintian is not installed";
    if (const QString missing = MissingPackageTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir out;
    const Package package = MakePackage(out.path());
    ASSERT_FALSE(package.deb.isEmpty()) << package.log.toStdString();

    // --display-info adds the informational tags, among them the hardening ones.
    const ToolRun r = RunTool(lintian, {QStringLiteral("--display-info"), package.deb});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_EQ(LinesStartingWith(r.out, {QStringLiteral("E: "), QStringLiteral("W: ")}),
              QStringList())
        << r.out.toStdString();
    // Built as Debian builds its programs: checked buffer functions, read-only relocations
    // bound at start.
    if (!VANTAMSG_HARDENED)
        return;
    const QStringList unhardened =
        LinesStartingWith(r.out, {QStringLiteral("I: ")}).filter(QStringLiteral(" hardening-"));
    EXPECT_EQ(unhardened, QStringList()) << r.out.toStdString();
}

class InstalledDescriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ToolRun r = InstallBuild(prefix_.path());
        ASSERT_EQ(r.status, 0) << r.out.toStdString();
    }
    QString installed(const QString& path) const { return prefix_.filePath(path); }
    QStringList filesIn(const QString& folder, const QString& pattern) const
    {
        QStringList files;
        const QDir dir(installed(folder));
        for (const QString& name : dir.entryList({pattern}, QDir::Files))
            files << dir.filePath(name);
        return files;
    }

private:
    QTemporaryDir prefix_;
};

TEST_F(InstalledDescriptions, SoftwareCentresAndDesktopsAcceptTheMetainfoAndTheMenuEntries)
{
    const QString appstreamcli = Tool("appstreamcli");
    const QString validate = Tool("desktop-file-validate");
    if (appstreamcli.isEmpty() || validate.isEmpty())
        GTEST_SKIP() << "appstreamcli (appstream) or desktop-file-validate (desktop-file-utils) "
                        "is not installed";
    const QStringList metainfo =
        filesIn(QStringLiteral("share/metainfo"), QStringLiteral("*.metainfo.xml"));
    ASSERT_EQ(metainfo.size(), 1);
    const ToolRun checked =
        RunTool(appstreamcli, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                               QStringLiteral("--no-color"), metainfo.front()});
    EXPECT_EQ(checked.status, 0) << checked.out.toStdString();
    // The component launches the client's menu entry, which must be there beside it.
    const ToolRun tree =
        RunTool(appstreamcli, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                               QStringLiteral("--no-color"), installed(QString())});
    EXPECT_EQ(tree.status, 0) << tree.out.toStdString();

    const QStringList entries =
        filesIn(QStringLiteral("share/applications"), QStringLiteral("*.desktop"));
    ASSERT_FALSE(entries.isEmpty());
    for (const QString& entry : entries) {
        const ToolRun r = RunTool(validate, {entry});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << entry.toStdString() << ": " << r.out.toStdString();
    }
}

TEST_F(InstalledDescriptions, ManualPagesHaveNoWarnings)
{
    const QString mandoc = Tool("mandoc");
    if (mandoc.isEmpty())
        GTEST_SKIP() << "mandoc is not installed";
    const QStringList pages = filesIn(QStringLiteral("share/man/man1"), QStringLiteral("*.1.gz"));
    ASSERT_EQ(pages.size(), 5);
    for (const QString& page : pages) {
        // Warnings and worse; style remarks (long source lines) are not shown.
        const ToolRun r = RunTool(mandoc, {QStringLiteral("-Tlint"), QStringLiteral("-W"),
                                           QStringLiteral("warning"), page});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

}  // namespace
