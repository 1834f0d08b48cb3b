/*
 * Swaps font families that the system lacks for installed ones of similar measure. One table of
 * twins serves both ways in: UseFormFonts hands it to Qt as substitutions, while
 * UseInstalledFamilies walks a finished form and rewrites the fonts themselves through
 * InstalledFont and InstalledFamily.
 */
#include "platform/gui/FormFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QWidget>

#include <vector>

namespace platform {

namespace {

struct TwinRow {
    const char* family;
    QStringList twins;  // best first
};

const std::vector<TwinRow>& TwinTable()
{
    static const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};
    // Arial leads the shared list, so its own row starts at the second entry and does not name
    // itself as a twin.
    static const std::vector<TwinRow> table{
        {"MS Sans Serif", sans},
        {"System", sans},
        {"Arial", sans.mid(1)},
        {"Times New Roman",
         {QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman"),
          QStringLiteral("Times")}},
    };
    return table;
}

// Asks for that family alone, once per process: listing all families would read every
// family's styles.
bool Installed(const QString& family)
{
    static QHash<QString, bool> known;
    const QString key = family.toLower();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // A family without styles is one the font database does not have.
    const bool installed = !QFontDatabase::styles(family).isEmpty();
    known.insert(key, installed);
    return installed;
}

}  // namespace

void UseFormFonts()
{
    for (const TwinRow& row : TwinTable())
        QFont::insertSubstitutions(QLatin1String(row.family), row.twins);
}

QString InstalledFamily(const QString& family)
{
    if (Installed(family))
        return family;
    // With only Liberation Sans present, "ms sans serif" matches the first row without regard to
    // case, Arial fails, and "Liberation Sans" is returned.
    for (const TwinRow& row : TwinTable()) {
        if (family.compare(QLatin1String(row.family), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& twin : row.twins) {
            if (Installed(twin))
                return twin;
        }
    }
    return family;
}

QFont InstalledFont(QFont font)
{
    const QString installed = InstalledFamily(font.family());
    if (installed != font.family())
        font.setFamilies({installed});
    return font;
}

void UseInstalledFamilies(QWidget* form)
{
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    // findChildren leaves out the form itself, so it is added here.
    widgets.prepend(form);
    for (QWidget* w : widgets) {
        // A widget without a font of its own inherits its parent's; setting one here would cut it
        // off from later changes of the parent's font.
        if (!w->testAttribute(Qt::WA_SetFont))
            continue;
        const QFont font = InstalledFont(w->font());
        if (font.families() != w->font().families())
            w->setFont(font);
    }
}

}  // namespace platform
