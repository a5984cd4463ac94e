#pragma once
// The objects the program keeps for the open company (the e-invoice and
// report objects) and the steps that make them anew at every company open and release
// them at close, with the pass over the recurring services.

#include <memory>

namespace velmarp {

class Session;
class cFTEL;
class HttpDownloader;
class Mailer;
class SecretStore;
class UserSettingsStore;
namespace reports {
class cReport;
}

struct CompanyObjects {
    CompanyObjects();
    ~CompanyObjects();

    std::unique_ptr<HttpDownloader> downloader;
    std::unique_ptr<cFTEL> ftel;  // null while no company is open
    // The report object with what its e-mail destination and dialog settings need.
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<Mailer> mailer;
    std::unique_ptr<UserSettingsStore> userSettings;
    std::unique_ptr<reports::cReport> report;
};

// Reads the open company's e-invoice folders into its e-invoice object again.
void ReadEinvoiceFolders(Session& session, CompanyObjects& objects);

// Registers with the session, in the order the company opening runs them.
void RegisterCompanySteps(Session& session, CompanyObjects& objects);

}  // namespace velmarp
