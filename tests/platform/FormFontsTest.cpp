// The forms' old font names become families the system has, before anything is measured.
#include "TestApplication.h"
#include "platform/gui/FormFonts.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks that old font names are mapped to families the font database knows, first for single
// names and fonts, then over a form and its children. A family counts as installed when the
// database lists at least one style for it, so the tests accept whichever substitute is chosen.
// App() comes first in both tests, since font queries need a running GUI application.
bool Installed(const QString& family) { return !QFontDatabase::styles(family).isEmpty(); }

TEST(FormFonts, OldNamesBecomeAnInstalledTwinAndOtherNamesStay)
{
    App();
    // The test machine has the Liberation and DejaVu families, not the old desktop's.
    for (const char* old : {"MS Sans Serif", "ms sans serif", "System", "Times New Roman"}) {
        const QString family = InstalledFamily(QLatin1String(old));
        EXPECT_TRUE(Installed(family)) << old << " -> " << family.toStdString();
    }
    EXPECT_EQ(InstalledFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    // An unknown name comes back unchanged, so the result alone does not prove that the family
    // exists.
    EXPECT_EQ(InstalledFamily(QStringLiteral("No Such Family")), QStringLiteral("No Such Family"));
    const QFont serif = InstalledFont(QFont(QStringLiteral("Times New Roman"), 24, QFont::Bold));
    EXPECT_TRUE(Installed(serif.family()));
    EXPECT_EQ(serif.pointSize(), 24);
    EXPECT_TRUE(serif.bold());
}

TEST(FormFonts, AFormAndItsControlsWithFontsOfTheirOwnGetInstalledFamilies)
{
    App();
    QWidget form;
    form.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto* heading = new QLabel(QStringLiteral("Information"), &form);
    heading->setFont(QFont(QStringLiteral("Times New Roman"), 24, QFont::Bold));
    // Sets no font of its own, so it takes the form's through Qt's inheritance and must still
    // match it after the replacement.
    auto* inherits = new QLabel(QStringLiteral("From:"), &form);
    auto* text = new QPlainTextEdit(&form);
    UseInstalledFamilies(&form);
    for (QWidget* w : {&form, static_cast<QWidget*>(heading), static_cast<QWidget*>(inherits),
                       static_cast<QWidget*>(text)})
        EXPECT_TRUE(Installed(w->font().family())) << w->font().family().toStdString();
    EXPECT_EQ(heading->font().pointSize(), 24);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(inherits->font().family(), form.font().family());
    EXPECT_EQ(form.font().pointSize(), 8);
}

}  // namespace
