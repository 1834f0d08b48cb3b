/*
 * Keeps one atomic pointer to the seams in force, which AtStep and other readers load at each use.
 * InstallSeams points it at a static structure; a SeamChange points it at its own copy and puts
 * the earlier pointer back when it ends.
 */
#include "platform/runtime/Seams.h"

#include "platform/runtime/Ui.h"

#include <QtGlobal>

#include <atomic>

namespace platform {

namespace {
std::atomic<const Seams*> inForce{nullptr};
}

void InstallSeams(Seams seams)
{
    static Seams installed;
    const Seams* before = inForce.load(std::memory_order_acquire);
    if (before && before != &installed)
        qFatal("InstallSeams: called while a SeamChange is in force");
    installed = std::move(seams);
    inForce.store(&installed, std::memory_order_release);
}

const Seams* InstalledSeams() { return inForce.load(std::memory_order_acquire); }

void AtStep(const char* step)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->step)
        seams->step(step);
}

SeamChange::SeamChange(const std::function<void(Seams&)>& change) : previous_(InstalledSeams())
{
    // The change works on a copy of the seams in force, so nested changes add up and the earlier
    // structure stays untouched for its return.
    seams_ = std::make_unique<Seams>(previous_ ? *previous_ : Seams());
    change(*seams_);
    inForce.store(seams_.get(), std::memory_order_release);
}

SeamChange::~SeamChange()
{
    // A change that ends before one started after it would bring back seams already gone.
    if (inForce.load(std::memory_order_acquire) != seams_.get())
        qFatal("SeamChange: ended before a change that started after it");
    inForce.store(previous_, std::memory_order_release);
}

}  // namespace platform
