#include "platform/gui/EventSound.h"

#include "platform/gui/Windows.h"

#include <QByteArray>

#ifdef VANTAMSG_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace platform {

namespace {
QStringList* recorded = nullptr;

#ifdef VANTAMSG_HAVE_CANBERRA
// One context for the process; it plays asynchronously.
bool PlayThemeSound(const QString& eventId)
{
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "VantaMsg", nullptr);
        return c;
    }();
    if (!context)
        return false;
    const QByteArray id = eventId.toUtf8();
    return ca_context_play(context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS;
}
#else
bool PlayThemeSound(const QString&) { return false; }
#endif
} // namespace


void PlayEventSound(const QString& eventId)
{
    if (recorded)
        recorded->append(eventId);
    if (dynamic_cast<QtUi*>(&UserInterface()) && PlayThemeSound(eventId))
        return;
    Beep();
}

void RecordEventSoundsForTests(QStringList* into) { recorded = into; }

} // namespace platform
