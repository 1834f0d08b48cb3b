#pragma once
// Sounds of the desktop's sound theme (freedesktop event names such as "message-new-instant"
// and "alarm-clock-elapsed"), played through libcanberra where the build has it and a sound
// server answers; otherwise the bell (Beep) rings, so a sound is never silently lost.
#include <QString>
#include <QStringList>

namespace platform {
// With the recording or the console UI in use (tests, command lines) only the bell rings.
void PlayEventSound(const QString& eventId);
// Each sound asked for is told to the seams' eventSound first (Seams.h); for whole processes
// (a viewer a client starts) the environment variable VANTAMSG_SOUND_LOG names a file that
// gets each sound asked for as a line.
}
