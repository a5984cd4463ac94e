/*
 * Lets the change through while no profile is loaded, and otherwise requires write level on
 * kArchivesKey.
 */
#include "session/BaseLocationRights.h"

#include "KeyRights.h"
#include "app/cApplication.h"

namespace velmarp {

bool MayChangeBaseLocation(cApplication* app) {
    const bool profileRead = app && app->cnnb && !app->session().UserProfile.isEmpty();
    return !profileRead || host::MayWrite(kArchivesKey);
}

}  // namespace velmarp
