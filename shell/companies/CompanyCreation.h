#pragma once
// A new company is made from an installed one (the source): a copy of the
// source's database, emptied of its business data as the options say, with a
// fresh company row and a first fiscal year. The copy is built under a
// temporary name and takes the new company's name only when complete.

#include <QDate>
#include <QString>

#include "db/ServerPasswords.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

inline constexpr int kCarryParties = 1;     // clients and suppliers with their banks and destinations
inline constexpr int kCarryCatalogue = 2;   // services and articles
inline constexpr int kFullCopy = 128;       // every datum of the source

// The result of a request refused before anything was changed.
inline constexpr int ErrBadCompanyRequest = 5;

struct NuovaAziendaInfo {
    QString code;
    QString name;
    QString source;   // code of the source company
    QString archive;  // location of the new company's database
    QString reports;  // reports folder
    int year = 0;     // calendar year of the first fiscal year
    QDate start;
    QDate end;
    int flags = 0;
};

struct CreationEnvironment {
    db::Connection& base;
    ServerPasswords passwords;    // what each database server gets
    QString openCompanyLocation;  // the session's open company database, empty when none
};

struct CreationOutcome {
    int result = 0;          // 0 done, else the number of the error that stopped it
    bool adopted = false;    // the user chose to keep an existing database unchanged
};

// Refuses, with its message and before touching anything, an invalid code, a
// missing source, and a target that is a registered company's database or is
// in use; an existing other database is replaced only on "Yes" and kept
// unchanged on "No". A failure removes what was built.
CreationOutcome CreaNuovaAzienda(const NuovaAziendaInfo& request, const CreationEnvironment& env);

// The first days of a fiscal year proposed for a calendar year.
inline QDate FirstDayOfYear(int year) { return QDate(year, 1, 1); }
inline QDate LastDayOfYear(int year) { return QDate(year, 12, 31); }

}  // namespace velmarp
