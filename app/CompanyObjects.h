#pragma once
// The objects the program keeps for the open company (the e-invoice object
// today) and the steps that make them anew at every company open and release
// them at close, with the pass over the recurring services.

#include <memory>

namespace velmarp {

class Session;
class cFTEL;
class HttpDownloader;

struct CompanyObjects {
    CompanyObjects();
    ~CompanyObjects();

    std::unique_ptr<HttpDownloader> downloader;
    std::unique_ptr<cFTEL> ftel;  // null while no company is open
};

// Registers with the session, in the order the company opening runs them.
void RegisterCompanySteps(Session& session, CompanyObjects& objects);

}  // namespace velmarp
