#include "platform/gui/EventSound.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Seams.h"
#include "platform/gui/Windows.h"

#include <QByteArray>
#include <QFile>

#ifdef VANTAMSG_HAVE_CANBERRA
#include <canberra.h>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
#ifdef VANTAMSG_HAVE_CANBERRA
// ALSA prints its own errors on standard error, a dozen lines for each sound where there is no
// sound card. libcanberra's ALSA backend loads the same library, so a handler set here quiets
// them; the one line that matters is the program's own. No headers needed: these two calls
// have kept their form since ALSA 1.0.
class QuietAlsa {
public:
    QuietAlsa()
    {
        void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;  // no ALSA: nothing to quiet, and no card to count
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto setHandler =
            reinterpret_cast<int (*)(Handler)>(::dlsym(library, "snd_lib_error_set_handler"));
        nextCard_ = reinterpret_cast<int (*)(int*)>(::dlsym(library, "snd_card_next"));
        if (setHandler)
            setHandler(&Silent);
    }
    // False only when ALSA is there and knows no sound card.
    bool anyCard() const
    {
        int card = -1;
        return !nextCard_ || nextCard_(&card) != 0 || card >= 0;
    }

private:
    static void Silent(const char*, int, const char*, int, const char*, ...) {}
    int (*nextCard_)(int*) = nullptr;
};

// True for the first caller in this login session (its runtime folder holds the mark `name`),
// and wherever there is no runtime folder to hold it.
bool FirstInSession(const char* name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return true;
    const int fd = ::open((runtime + '/' + name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EEXIST;
}

// The library and its codecs are loaded at the first sound, not at every note's start. One
// context for the process; it plays asynchronously.
struct ThemeSounds {
    QuietAlsa alsa;  // before the context, which may open the device
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_strerror) errorText = nullptr;
    ca_context* context = nullptr;
    bool failureLogged = false;

    ThemeSounds()
    {
        void* library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        create = reinterpret_cast<decltype(create)>(::dlsym(library, "ca_context_create"));
        changeProps =
            reinterpret_cast<decltype(changeProps)>(::dlsym(library, "ca_context_change_props"));
        play = reinterpret_cast<decltype(play)>(::dlsym(library, "ca_context_play"));
        errorText = reinterpret_cast<decltype(errorText)>(::dlsym(library, "ca_strerror"));
        if (!create || !changeProps || !play || create(&context) != CA_SUCCESS) {
            context = nullptr;
            return;
        }
        changeProps(context, CA_PROP_APPLICATION_NAME, "VantaMsg", nullptr);
    }

    // One line for the process, at its first sound that does not play; a missing sound device
    // one line for the whole login session, whose notes are processes of their own.
    void logFailure(const QString& eventId, int error)
    {
        if (failureLogged)
            return;
        failureLogged = true;
        if (!alsa.anyCard()) {
            if (FirstInSession("vantamsg-no-sound-device"))
                qCWarning(LogSound) << "no sound device was found; sounds ring the bell instead";
            return;
        }
        qCWarning(LogSound).noquote()
            << "the sound" << eventId
            << "did not play (" + QString::fromUtf8(errorText ? errorText(error) : "libcanberra")
                   + QStringLiteral("); sounds ring the bell instead");
    }
};

bool PlayThemeSound(const QString& eventId)
{
    static ThemeSounds sounds;
    if (!sounds.context)
        return false;
    const QByteArray id = eventId.toUtf8();
    const int result = sounds.play(sounds.context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr);
    if (result != CA_SUCCESS)
        sounds.logFailure(eventId, result);
    return result == CA_SUCCESS;
}
#else
bool PlayThemeSound(const QString&) { return false; }
#endif
}  // namespace

void PlayEventSound(const QString& eventId)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->eventSound)
        seams->eventSound(eventId);
    if (const QString log = qEnvironmentVariable("VANTAMSG_SOUND_LOG"); !log.isEmpty()) {
        QFile file(log);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(eventId.toUtf8() + '\n');
    }
    if (dynamic_cast<QtUi*>(&UserInterface()) && PlayThemeSound(eventId))
        return;
    Beep();
}

}  // namespace platform
