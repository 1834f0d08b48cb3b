/*
 * Reads the display variables of the environment, decides from them whether Qt should be told to
 * use xcb, and puts that choice into the argument list as a -platform option.
 */
#include "platform/gui/WindowPlatform.h"

namespace platform {

DisplaySession CurrentDisplaySession()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY")};
}

QString WindowPlatformFor(const DisplaySession& session)
{
    if (!session.qpaPlatform.isEmpty())
        return {};
    const bool wayland =
        !session.waylandDisplay.isEmpty()
        || session.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    return wayland && !session.display.isEmpty() ? QStringLiteral("xcb") : QString();
}

namespace {
char PlatformOption[] = "-platform";
}

WindowProgramArguments::WindowProgramArguments(int argc, char** argv, const DisplaySession& session)
    : platform_(WindowPlatformFor(session).toLatin1())
{
    for (int i = 0; i < argc; ++i) {
        values_.push_back(argv[i]);
        // With xcb chosen, {prog, -x} becomes {prog, -platform, xcb, -x} and the count 4;
        // otherwise the words pass unchanged.
        if (i == 0 && !platform_.isEmpty()) {
            values_.push_back(PlatformOption);
            values_.push_back(platform_.data());
        }
    }
    count_ = int(values_.size());
    // The null that ends an argv array; count_ is taken before it and leaves it out.
    values_.push_back(nullptr);
}

QStringList WindowProgramArguments::list() const
{
    QStringList words;
    for (int i = 0; i < count_; ++i)
        words << QString::fromLocal8Bit(values_[size_t(i)]);
    return words;
}

}  // namespace platform
