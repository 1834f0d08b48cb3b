/*
 * Tells the time, looking for an installed seams' clock anew on each call.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/Seams.h"

namespace platform {

QDateTime Now()
{
    if (const Seams* seams = InstalledSeams(); seams && seams->now)
        return seams->now();
    return QDateTime::currentDateTime();
}

}  // namespace platform
