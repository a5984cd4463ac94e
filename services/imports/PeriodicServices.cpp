/*
 * Proposes the recurring services due in a month and records those the user keeps. The proposal
 * groups price-list rows by client and service, asks FirstChargeOfPeriod whether the month opens a
 * charge, drops what is already served, and stores the rest in a work table under the
 * workstation's name. Registration receives the proposals, derives each period again and repeats
 * the test under a lock, because services may have been added in between. The period saved with
 * each service is what stops later charges that overlap it.
 */
#include "imports/PeriodicServices.h"

#include <map>
#include <set>
#include <tuple>

#include "core/Value.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaTools.h"
#include "imports/ImportedServices.h"
#include "imports/PeriodicCharge.h"
#include "text/DateUtils.h"
#include "text/ValueFormat.h"

namespace velmarp::services {

namespace {

const QString kOwnListPrefix = QStringLiteral("C.");

// Months counted continuously, so differences cross the year end: December 2024 is 24299 and
// January 2025 is 24300.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month() - 1; }

// A period ordinal, " " + kind unless the description names it, " " + year.
QString ordinalPeriod(int ordinal, const QString& kind, const QString& word, const QString& description, int year) {
    QString text = QStringLiteral(" %1°").arg(ordinal);
    if (!description.contains(word, Qt::CaseInsensitive)) text += QLatin1Char(' ') + kind;
    return text + QStringLiteral(" %1").arg(year);
}

// Whether the client's service is not to be charged for `period` in the month
// of `day`: the client has the service, typed or registered, in that month,
// or a registration charged it for a period that meets `period` (whatever the
// recurring rows say now). Services typed by hand, and those registered before
// their period was kept, have no period and stop their own month only.
bool chargeStopped(db::Connection& c, const QString& client, const QString& codArt, const QDate& day,
                   const ChargePeriod& period) {
    const QDate first(day.year(), day.month(), 1);
    // The date range stops before the first of the next month, so a time on the last day still
    // matches. The second test is an overlap: a stored January to March stops a proposed March to
    // April, since both hold March.
    const db::Recordset r = c.query(QStringLiteral("SELECT COUNT(*) AS N FROM Servizi WHERE Tipo = 'C' AND Codice = ? "
                                                   "AND CodArt = ? AND ((Data >= ? AND Data < ?) OR "
                                                   "(PeriodoDal <= ? AND PeriodoAl >= ?))"),
                                    {Value(client), Value(codArt), Value(first), Value(first.addMonths(1)),
                                     Value(period.last), Value(period.first)});
    return r.integer(QStringLiteral("N")) > 0;
}

}  // namespace

// `reference` must be the last day of the month, so that a row starting on any day of it is
// already due. A quarterly row from 15 January 2025 falls due in January, April, July and October.
bool IsDueInMonth(int ricorrenza, const QDate& dt1, const QDate& dt2, const QDate& reference) {
    if (ricorrenza <= 0) return false;
    // An undated row counts from December 1899, which puts it at the end of calendar blocks: a
    // quarterly one falls due in March, June, September and December, a yearly one in December.
    const QDate start = dt1.isValid() ? dt1 : QDate(1899, 12, 30);
    if (start > reference) return false;
    if ((monthIndex(reference) - monthIndex(start)) % ricorrenza != 0) return false;
    // The row must still run on the month's last day: one that ends on 20 June is not due in June.
    return !dt2.isValid() || reference <= dt2;
}

// In May 2025 a quarterly service gets " 2° trim. 2025", or " 2° 2025" when its description
// already contains "trimestr". Periodicities without a case add nothing.
QString PeriodSuffix(int ricorrenza, const QString& description, const QDate& reference) {
    const int m = reference.month();
    const int y = reference.year();
    switch (ricorrenza) {
    case 1: return QLatin1Char(' ') + FormatAsText(Value(reference), QStringLiteral("mmmm yyyy"));
    case 2: return ordinalPeriod((m + 1) / 2, QStringLiteral("bim."), QStringLiteral("bimestr"), description, y);
    case 3: return ordinalPeriod((m + 2) / 3, QStringLiteral("trim."), QStringLiteral("trimestr"), description, y);
    case 6: return ordinalPeriod((m + 5) / 6, QStringLiteral("semestre"), QStringLiteral("semestr"), description, y);
    case 12:
        return (description.contains(QLatin1String("anno"), Qt::CaseInsensitive) ? QString() : QStringLiteral(" anno")) +
               QStringLiteral(" %1").arg(y);
    default: return {};
    }
}

std::vector<PeriodicProposal> ProposePeriodicServices(const ServicesContext& context, const PeriodicRequest& request) {
    db::Connection& c = context.connection();
    const QDate reference = LastDayOfMonth(QDate(request.year, request.month, 1));
    const QString idpc = context.documents.workstation;
    db::EnsureWorkTable(c, kPeriodicWorkTable);
    // Only this workstation's rows are cleared, so a new proposal replaces its own earlier one and
    // leaves those of other workstations.
    db::ClearWorkRows(c, kPeriodicWorkTable, idpc);

    // The own lists of existing clients, every row of a service that has a recurring one.
    QString sql = QStringLiteral(
        "SELECT l.CodLis, l.CodArt, l.Prezzo, l.Qta, l.Ricorrenza, l.dt1, l.dt2, a.Descrizione, a.CodUM, "
        "k.cmclcodcli, k.cmclragsoc, a.DescAgg, l.IDRec FROM (Listini l INNER JOIN Articoli a ON a.CodArt = l.CodArt) "
        "INNER JOIN TbClient k ON l.CodLis = %1 "
        "WHERE EXISTS (SELECT x.IDRec FROM Listini x WHERE x.CodLis = l.CodLis AND x.CodArt = l.CodArt AND "
        "x.Ricorrenza > 0)")
                      .arg(c.dialect().concat({QStringLiteral("'C.'"), QStringLiteral("k.cmclcodcli")}));
    std::vector<Value> params;
    if (request.client != kAllClients) {
        sql += QStringLiteral(" AND k.cmclcodcli = ?");
        params.emplace_back(request.client);
    }
    // The grouping below compares each row only with the last group, so rows of one client and
    // service must arrive together.
    sql += QStringLiteral(" ORDER BY l.CodLis, l.CodArt, l.IDRec");
    struct ClientService {
        PeriodicProposal proposal;  // the client's and the service's data
        std::vector<PeriodicListRow> rows;
    };
    std::vector<ClientService> services;
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        const QString codAnag = db::TextOf(r.value(9));
        const QString codArt = db::TextOf(r.value(1));
        // Case is ignored, so codes spelled with different capitals in the list stay in one group
        // and are charged once.
        if (services.empty() || services.back().proposal.codAnag.compare(codAnag, Qt::CaseInsensitive) != 0 ||
            services.back().proposal.codArt.compare(codArt, Qt::CaseInsensitive) != 0) {
            PeriodicProposal p;
            p.codAnag = codAnag;
            p.ragSoc = db::TextOf(r.value(10));
            p.codArt = codArt;
            p.desArt = db::TextOf(r.value(7));
            p.desAgg = db::TextOf(r.value(11));
            p.um = db::TextOf(r.value(8));
            services.push_back({std::move(p), {}});
        }
        // The values follow the field order of PeriodicListRow, which is not the order of the
        // SELECT.
        services.back().rows.push_back({db::IntegerOf(r.value(12)), int(db::IntegerOf(r.value(4))),
                                        db::DateTimeOf(r.value(5)).date(), db::DateTimeOf(r.value(6)).date(),
                                        db::DecimalOf(r.value(2)), db::DecimalOf(r.value(3))});
        return true;
    });
    // Each period of a client and service is charged once, in the first of its
    // months where its rows charge it, unless a registration charged it
    // already; a service of the month stops that charge.
    std::vector<PeriodicProposal> proposals;
    for (ClientService& s : services) {
        const std::optional<PeriodicCharge> charge = FirstChargeOfPeriod(s.rows, reference);
        if (!charge || chargeStopped(c, s.proposal.codAnag, s.proposal.codArt, reference, charge->period)) continue;
        PeriodicProposal& p = s.proposal;
        // The suffix is chosen from the description before it is added, and the cut to 255
        // characters covers both.
        if (request.addPeriod) p.desArt += PeriodSuffix(charge->ricorrenza, p.desArt, reference);
        p.desArt = p.desArt.left(255);
        p.data = reference;
        p.ricorrenza = charge->ricorrenza;
        // A row whose quantity is zero or less is charged as one unit.
        p.qta = charge->price.qta > Decimal8() ? charge->price.qta : Decimal8::fromInt(1);
        // Rounded before the multiplication so that the amount agrees with the price shown:
        // 10.12345 becomes 10.1235, and three units make 30.3705, where the unrounded price would
        // give 30.3704.
        p.prezzo = charge->price.prezzo.to<4>(Rounding::HalfUp);
        p.importo = multiply<4>(p.prezzo, p.qta, Rounding::HalfUp);
        proposals.push_back(std::move(p));
    }
    const QString table = c.dialect().identifier(kPeriodicWorkTable);
    for (PeriodicProposal& p : proposals) {
        const db::Recordset added = c.query(
            QStringLiteral("INSERT INTO %1 (IDPC, Selected, CodAnag, RagSoc, CodArt, DesArt, DesAgg, Data, Ricorrenza, "
                           "UM, Qta, Prezzo, Importo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(table) +
                c.dialect().returning({QStringLiteral("IDRec")}),
            {Value(idpc), Value(true), Value(p.codAnag), Value(p.ragSoc), Value(p.codArt), Value(p.desArt),
             Value(p.desAgg), Value(p.data), Value(p.ricorrenza), Value(p.um), Value(p.qta), Value(p.prezzo),
             Value(p.importo)});
        // The key of the work row ties the returned proposal to its stored copy.
        p.idRec = added.integer(QStringLiteral("IDRec"));
    }
    return proposals;
}

// Of the selected proposals, those already charged are counted as skipped, while those whose
// service has left the catalogue are passed over without being counted.
PeriodicRegistration RegisterPeriodicServices(const ServicesContext& context,
                                              const std::vector<PeriodicProposal>& proposals) {
    db::Connection& c = context.connection();
    PeriodicRegistration result;
    db::Transaction t = c.transaction();
    // Taken before the first chargeStopped query, so its answers and the inserts that depend on
    // them fall under the same lock.
    TakeImportLock(c, ImportLock::PeriodicServices);
    std::vector<NewService> services;
    // Nothing is inserted until the loop ends, so chargeStopped cannot see services accepted in
    // this call; this set catches a second proposal for the same period.
    std::set<std::tuple<QString, QString, QDate>> charged;  // client, service and period of each service written
    std::map<QString, QString> clientVatCodes;
    for (const PeriodicProposal& p : proposals) {
        if (!p.selected) continue;
        const std::optional<CatalogueService> service = ReadCatalogueService(c, p.codArt);
        if (!service) continue;
        // Derived again from periodicity and date: 3 months and 31 May 2025 give 1 April to 30
        // June 2025.
        const ChargePeriod period = PeriodOfCharge(p.ricorrenza, p.data);
        if (!charged.emplace(p.codAnag, service->codArt, period.first).second ||
            chargeStopped(c, p.codAnag, service->codArt, p.data, period)) {
            ++result.skipped;
            continue;
        }
        // The client's VAT code is read once, however many of its services are registered.
        auto clientVat = clientVatCodes.find(p.codAnag);
        if (clientVat == clientVatCodes.end())
            clientVat = clientVatCodes.emplace(p.codAnag, ClientVatCode(c, p.codAnag)).first;
        NewService s;
        s.codice = p.codAnag;
        s.data = p.data;
        s.codArt = service->codArt;
        // Text, unit, quantity and price come from the proposal as passed in; the VAT code and
        // `tipoZaru` come from the catalogue as it is now.
        s.des = p.desArt;
        s.um = p.um;
        s.qta = p.qta;
        s.prz = p.prezzo.to<8>(Rounding::HalfUp);
        s.codIva = ClientServiceVatCode(c, clientVat->second, service->codIvaVen);
        s.aliquota = VatRate(c, s.codIva).value_or(Decimal8());
        s.tipoZaru = service->tipoZaru;
        s.note = p.desAgg;
        // chargeStopped reads these two dates in later months; without them the service would stop
        // only its own month.
        s.periodoDal = period.first;
        s.periodoAl = period.last;
        services.push_back(std::move(s));
    }
    ServiceWriter writer(context);
    for (const NewService& s : services) writer.insert(s);
    result.inserted = int(services.size());
    // Comes after the last insert, so a failure on the way leaves none of the services recorded.
    t.commit();
    return result;
}

QString PeriodicRegistrationMessage(int inserted) {
    if (inserted == 0) return QStringLiteral("Nessun servizio è stato registrato");
    if (inserted == 1) return QStringLiteral("E' stato registrato automaticamente 1 servizio.");
    return QStringLiteral("Sono stati registrati automaticamente %1 servizi.").arg(inserted);
}

}  // namespace velmarp::services
