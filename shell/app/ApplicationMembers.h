#pragma once
// The members of the application object by name, as extension components
// reach them (late binding): their arguments and answers as plain values.
// Each member the application object carries out itself is here; the others
// are registered by the subsystems that carry them out (cApplication::
// registerMember, from app/ at start-up).

#include <QStringList>

namespace velmarp {

class cApplication;

// Every member of the application object, in the order of the class.
const QStringList& ApplicationMemberNames();

// Registers on `app` the members it carries out itself.
void RegisterOwnMembers(cApplication& app);

}  // namespace velmarp
