#pragma once
// Periodic services from the clients' own price lists ("C." + client code):
// the rows with a recurrence in months that fall due in a chosen month are
// proposed in the shared work table zTEMP_ServiziAuto (the workstation's own
// rows), and the ticked proposals are recorded as services.

#include <QDate>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

inline const QString kAllClients = QStringLiteral("(tutti)");
inline const QString kPeriodicWorkTable = QStringLiteral("zTEMP_ServiziAuto");

// The row falls due in the month ending on `reference`: started on or before
// it, a whole number of recurrences of calendar months after the month of
// `dt1` (an invalid `dt1` is 30 December 1899), and not ended before it.
bool IsDueInMonth(int ricorrenza, const QDate& dt1, const QDate& dt2, const QDate& reference);

// The period reference appended to a description for the month of `reference`.
QString PeriodSuffix(int ricorrenza, const QString& description, const QDate& reference);

struct PeriodicProposal {
    long long idRec = 0;
    bool selected = true;
    QString codAnag;
    QString ragSoc;
    QString codArt;
    QString desArt;
    QString desAgg;
    QDate data;
    int ricorrenza = 0;
    QString um;
    Decimal8 qta;
    Money prezzo;
    Money importo;
};

struct PeriodicRequest {
    QString client = kAllClients;  // a client code, or all clients
    int month = 1;
    int year = 2000;
    bool addPeriod = true;
};

// Replaces the workstation's proposals for the month and answers them, by
// client and service: one a service whose recurring rows charge a period in
// the month for the first time (FirstChargeOfPeriod), unless the client has a
// service of that code in the month, typed or registered, or a registration
// charged the service for a period that meets this one; dated on the month's
// last day and named with the period.
std::vector<PeriodicProposal> ProposePeriodicServices(const ServicesContext& context, const PeriodicRequest& request);

struct PeriodicRegistration {
    int inserted = 0;
    int skipped = 0;  // the client already had the service in that month, or its period was charged
};

// Records the ticked proposals in one transaction under the import's lock,
// each with the VAT code ClientServiceVatCode gives its client and the period
// it charges (PeriodOfCharge of its periodicity and date) in `PeriodoDal` and
// `PeriodoAl`; a proposal whose client already has the service in its month
// (registered meanwhile from another workstation, or typed), or whose period
// an earlier proposal of the same run or a registration charged, is skipped.
// Errors roll it all back and reach the caller.
PeriodicRegistration RegisterPeriodicServices(const ServicesContext& context,
                                              const std::vector<PeriodicProposal>& proposals);

// The message that reports a registration.
QString PeriodicRegistrationMessage(int inserted);

}  // namespace velmarp::services
