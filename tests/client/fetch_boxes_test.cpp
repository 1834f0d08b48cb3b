// A box of a fetch waits for someone at the desk, not the fetching: the client's real message
// boxes (Qt's, offscreen) stay open while the next fetches run, a box still open is not shown a
// second time, and a damaged slot whose bytes cannot be kept is taken out all the same.
#include "KitViewer.h"
#include "OpenBoxes.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/NoteDelivery.h"
#include "platform/gui/Windows.h"

#include <QMessageBox>

using namespace platform;

namespace {

constexpr int Own = 1;

QStringList OpenTexts()
{
    QStringList texts;
    for (QMessageBox* box : OpenBoxes())
        texts << box->text();
    return texts;
}

// Qt's boxes for one test, except that a box the caller would wait for is only noted (and
// answered OK unshown): a fetch that waits for a box fails the test instead of hanging it.
class BoxesNobodyAnswers : public QtUi {
public:
    QStringList waitedFor;
    int MessageBox(const QString& text, int flags, const QString&) override
    {
        waitedFor << text;
        return BoxAnswers(flags).first();
    }
};

struct RealBoxes {
    std::shared_ptr<BoxesNobodyAnswers> ui = std::make_shared<BoxesNobodyAnswers>();
    SeamChange uiSeam{&Seams::ui, ui};
    RealBoxes() { EnsureApplication(); }
    ~RealBoxes()
    {
        for (QMessageBox* box : OpenBoxes())
            box->accept();
    }
};

void Damage(StoreOffice& office, int slot)
{
    const QString file = OfficeDir + QStringLiteral("Message\\SMIT0001.LMI");
    QByteArray bytes = office.env.readFile(file);
    bytes.replace((slot - 1) * 8, 8, "04x50406");
    office.env.writeFile(file, bytes);
}

TEST(FetchBoxes, FetchingGoesOnWhileABoxWaitsAndAnUnkeptDamagedSlotIsTakenOut)
{
    EnsureApplication();
    if (const QString missing = KitViewerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    StoreOffice office;
    InstallKitViewer(office);
    RealBoxes boxes;
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m1")), Sent::Ok);
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m2")), Sent::Ok);
    Damage(office, 1);
    // Where the bytes of a damaged slot would go is a file, so nothing can be written there.
    office.env.writeFile(QStringLiteral("C:\\DAMAGED"), "in the way");

    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_EQ(OpenTexts().size(), 1);
    EXPECT_TRUE(OpenTexts()[0].startsWith(QStringLiteral("Error while reading message.")))
        << OpenTexts()[0].toStdString();
    EXPECT_EQ(office.record(Own).readCount, 0);

    // Nobody has answered the box: the next fetch takes the damaged slot out, says where its
    // bytes could not be written, and shows the message behind it.
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_TRUE(WaitUntil([] { return ShownTexts() == QStringList{"m2"}; }))
        << ShownTexts().join('|').toStdString();
    EXPECT_EQ(office.record(Own).readCount, 2);
    const QString at = QStringLiteral("C:\\DAMAGED");
    QString report;
    for (const QString& text : OpenTexts())
        if (text.startsWith(QStringLiteral("The message in slot 1 could not be read")))
            report = text;
    EXPECT_TRUE(report.contains(QStringLiteral("taken out"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("could not be written to ") + at + " ("
                                + HostPath(at, false) + ")"))
        << report.toStdString();
    EXPECT_EQ(OpenTexts().size(), 2) << "the first box waits on";
    EXPECT_TRUE(boxes.ui->waitedFor.isEmpty()) << boxes.ui->waitedFor.join('|').toStdString();
    EndAllViewers();
}

TEST(FetchBoxes, ABoxStillOpenIsNotShownAgainByLaterFetches)
{
    EnsureApplication();
    StoreOffice office;  // no viewer in the program directory: every fetch fails to start one
    RealBoxes boxes;
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m1")), Sent::Ok);
    for (int fetch = 0; fetch < 3; ++fetch)
        FetchToJournal(office.state, OpenErrorBox);
    ASSERT_EQ(OpenTexts().size(), 1) << OpenTexts().join('|').toStdString();
    EXPECT_TRUE(OpenTexts()[0].startsWith(QStringLiteral("While trying to display a message")));
    EXPECT_TRUE(boxes.ui->waitedFor.isEmpty()) << boxes.ui->waitedFor.join('|').toStdString();
    EXPECT_EQ(office.record(Own).readCount, 0) << "the message waits for a viewer";

    // Once answered, the same failure is shown again.
    OpenBoxes()[0]->accept();
    ASSERT_TRUE(WaitUntil([] { return OpenBoxes().isEmpty(); }));
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(OpenTexts().size(), 1);
}

TEST(FetchBoxes, AFetchDoesNotWaitForTheBoxOfDamagedNotes)
{
    EnsureApplication();
    StoreOffice office;
    RealBoxes boxes;
    office.env.makeDir(QStringLiteral("C:\\VANTAMSG\\NOTES"));
    office.env.writeFile(QStringLiteral("C:\\VANTAMSG\\NOTES\\00000099.NOT"), "not a note");
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_EQ(OpenTexts().size(), 1) << OpenTexts().join('|').toStdString();
    EXPECT_TRUE(OpenTexts()[0].contains(QStringLiteral("kept aside")))
        << OpenTexts()[0].toStdString();
    EXPECT_TRUE(boxes.ui->waitedFor.isEmpty()) << boxes.ui->waitedFor.join('|').toStdString();
}

}  // namespace
