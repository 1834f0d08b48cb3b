#include "platform/gui/FormFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

// Each old family with its twins, best first.
const std::pair<const char*, QStringList>& Twins(int i)
{
    static const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};
    static const std::pair<const char*, QStringList> table[] = {
        {"MS Sans Serif", sans},
        {"System", sans},
        {"Arial", sans.mid(1)},
        {"Times New Roman",
         {QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman"),
          QStringLiteral("Times")}},
    };
    return table[i];
}
constexpr int TwinRows = 4;

// The family as the system names it, or empty when it has none of that name. Asks for that
// family alone: listing all families would read every family's styles.
QString InstalledName(const QString& family)
{
    static QHash<QString, QString> known;
    const QString key = family.toLower();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const QString name = QFontDatabase::styles(family).isEmpty() ? QString() : family;
    known.insert(key, name);
    return name;
}

}  // namespace

void UseFormFonts()
{
    for (int i = 0; i < TwinRows; ++i)
        QFont::insertSubstitutions(QLatin1String(Twins(i).first), Twins(i).second);
}

QString InstalledFamily(const QString& family)
{
    if (!InstalledName(family).isEmpty())
        return family;
    for (int i = 0; i < TwinRows; ++i) {
        if (family.compare(QLatin1String(Twins(i).first), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& twin : Twins(i).second) {
            if (!InstalledName(twin).isEmpty())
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
    widgets.prepend(form);
    for (QWidget* w : widgets) {
        if (!w->testAttribute(Qt::WA_SetFont))
            continue;
        const QFont font = InstalledFont(w->font());
        if (font.families() != w->font().families())
            w->setFont(font);
    }
}

}  // namespace platform
