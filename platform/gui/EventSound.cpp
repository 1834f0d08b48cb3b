#include "platform/gui/EventSound.h"

#include "platform/gui/Windows.h"

#include <QByteArray>
#include <QFile>

#ifdef VANTAMSG_HAVE_CANBERRA
#include <canberra.h>
#include <dlfcn.h>
#endif

namespace platform {

namespace {
QStringList* recorded = nullptr;

#ifdef VANTAMSG_HAVE_CANBERRA
// The library and its codecs are loaded at the first sound, not at every note's start. One
// context for the process; it plays asynchronously.
struct ThemeSounds {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    ca_context* context = nullptr;

    ThemeSounds()
    {
        void* library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        create = reinterpret_cast<decltype(create)>(::dlsym(library, "ca_context_create"));
        changeProps =
            reinterpret_cast<decltype(changeProps)>(::dlsym(library, "ca_context_change_props"));
        play = reinterpret_cast<decltype(play)>(::dlsym(library, "ca_context_play"));
        if (!create || !changeProps || !play || create(&context) != CA_SUCCESS) {
            context = nullptr;
            return;
        }
        changeProps(context, CA_PROP_APPLICATION_NAME, "VantaMsg", nullptr);
    }
};

bool PlayThemeSound(const QString& eventId)
{
    static const ThemeSounds sounds;
    if (!sounds.context)
        return false;
    const QByteArray id = eventId.toUtf8();
    return sounds.play(sounds.context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS;
}
#else
bool PlayThemeSound(const QString&) { return false; }
#endif
}  // namespace

void PlayEventSound(const QString& eventId)
{
    if (recorded)
        recorded->append(eventId);
    if (const QString log = qEnvironmentVariable("VANTAMSG_SOUND_LOG"); !log.isEmpty()) {
        QFile file(log);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(eventId.toUtf8() + '\n');
    }
    if (dynamic_cast<QtUi*>(&UserInterface()) && PlayThemeSound(eventId))
        return;
    Beep();
}

void RecordEventSoundsForTests(QStringList* into) { recorded = into; }

}  // namespace platform
