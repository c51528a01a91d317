#pragma once
// The program's self-update. For now: the notice after a replacement, and the pending
// replacement that runs when the program quits.

#include <QStringList>
#include <memory>

namespace Tide {

// Holds a downloaded, accepted update; releasing the last reference starts the
// replace-and-relaunch step.
class UpdateInitiater {
public:
    virtual ~UpdateInitiater() = default;
};

// The notice after the update script relaunched the program ("--tide-success <version>" or
// "--tide-fail" among the launch arguments).
void CheckPostTideUpdate(const QStringList& arguments);

} // namespace Tide
