#pragma once
// What the company window (frmNewAzi) checks and saves: in mode 0 a new
// company made from a source company and registered for the Administrator
// and the user who creates it; in mode 1 the registration of an installed
// company (name, database, reports folder, and the code of the open company).

#include <QDate>
#include <QString>

#include "db/ServerPasswords.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct AppSession;

struct CompanyForm {
    int mode = 0;         // 0 new company, 1 settings of an installed one
    QString initialCode;  // the code the window was opened with
    QString code;
    QString name;
    QString archive;      // mode 0: folder of the new database; mode 1: the database
    QString reports;
    QString source;       // mode 0
    int year = 0;
    QDate start;
    QDate end;
    bool carryParties = false;
    bool carryCatalogue = true;
    bool fullCopy = false;
};

struct CompanyFormContext {
    db::Connection& base;
    QString baseLocation;   // decides where a new company's database goes
    ServerPasswords passwords;  // what each database server gets
    AppSession& session;
    db::Connection* openCompany = nullptr;  // the session's company database, when open
    QString openCompanyLocation;
};

inline constexpr int kCompanyNameMaxLength = 60;
// The first fiscal year's calendar year has four digits at most.
inline constexpr int kLastCalendarYear = 9999;

// The new company's database for a chosen folder: "<folder>/<code>.db", or
// the code's database on the base database's server.
QString NewCompanyLocation(const QString& baseLocation, const QString& folder, const QString& code);

// The window's checks; a refusal shows its message and answers false.
bool CompanyFormDataOK(const CompanyForm& form, CompanyFormContext& ctx);
// Creates (mode 0) or updates (mode 1) and registers; false, after its
// message, when nothing was saved. Mode 0 also proposes the new company to
// the next login.
bool SaveCompanyForm(const CompanyForm& form, CompanyFormContext& ctx);

}  // namespace velmarp
