#pragma once
// Everything the program connects between the session, its main window and
// the subsystems, for as long as it lives: the open company's objects and
// their opening and closing steps, the program host, the data windows'
// extension hooks, the command keys of the documents, registries and
// collections, and the members of the application object that the documents
// and collections engines carry out.

#include "CompanyObjects.h"
#include "ProgramHostImpl.h"
#include "hooks/FormHookBroadcast.h"

namespace velmarp {

class Session;
class ShellHost;

class ProgramWiring {
public:
    // After the session's start-up (which makes the application object) and
    // before its first company opens.
    ProgramWiring(Session& session, ShellHost& shell);
    // Windows still open afterwards reach neither this host nor these hooks.
    ~ProgramWiring();
    ProgramWiring(const ProgramWiring&) = delete;
    ProgramWiring& operator=(const ProgramWiring&) = delete;

    ProgramHostImpl& host() { return host_; }

private:
    CompanyObjects objects_;
    ProgramHostImpl host_;
    host::FormHookBroadcast hooks_;
};

}  // namespace velmarp
