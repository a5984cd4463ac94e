/*
 * Turns a folder of channel files into rows to bill, then writes the selected rows as services.
 * ScanChannelFolder collects rows from file names or contents, then gives them client, state and
 * price and stores them. ImportChannelRows takes no rows from its caller: it reads the stored ones
 * under a lock, checks them against the clients, catalogue and services of that moment, and
 * inserts the accepted ones in the same transaction. Both use ServizioGiaRegistrato to find
 * services already there.
 */
#include "imports/ChannelImport.h"

#include <QDir>
#include <QFile>
#include <map>
#include <set>

#include "db/Connection.h"
#include "db/TypedValue.h"
#include "imports/ChannelWorkTable.h"
#include "imports/ImportedServices.h"
#include "prices/ServicePrice.h"

namespace velmarp::services {

namespace {

const QString kEntr = QStringLiteral("ENTR");

struct KindService {
    QString code;         // empty: not associated
    QString description;
};

// The code stands even when the catalogue lacks the service, with an empty description; only a
// missing code makes a row count as not associated.
KindService kindService(db::Connection& c, ChannelKind kind) {
    KindService s;
    s.code = TableText(c, kEntr, ChannelKindOf(kind).serviceCode);
    if (s.code.isEmpty()) return s;
    if (const auto service = ReadCatalogueService(c, s.code)) s.description = service->descrizione.left(255);
    return s;
}

ChannelRow candidate(const QString& file, const QString& tipoFile, const KindService& service, const QString& code,
                     const QDate& competence) {
    ChannelRow row;
    row.file = file;
    row.tipoFile = tipoFile;
    row.codArt = service.code;
    row.descrizione = service.description;
    row.cf = code;
    row.qta = Decimal8::fromInt(1);
    row.data = competence;
    return row;
}

// The reason takes the place of the kind in tipoFile, cut to 60 characters.
ChannelRow refusedFile(const QString& file, const QString& why) {
    ChannelRow row;
    row.status = ChannelFileNotRecognised;
    row.file = file;
    row.tipoFile = why.left(60);
    return row;
}

// The order decides which file a row names: the first one with a given DF or LI identifier or
// CUR15 code.
QStringList filesOfKind(const QString& folder, const ChannelKindInfo& kind) {
    QDir dir(folder);
    dir.setNameFilters({kind.pattern});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

}  // namespace

// Loads the client and service pairs of a date at the first question about it and answers from
// memory afterwards, so services inserted later on that date go unseen. The set is kept even when
// empty, so a date without services is not queried again. Pairs are held client first, the reverse
// of the parameter order.
bool ServizioGiaRegistrato::operator()(const QString& codArt, const QString& codCli, const QDate& date) {
    auto day = days_.find(date);
    if (day == days_.end()) {
        day = days_.emplace(date, std::set<std::pair<QString, QString>>()).first;
        c_.forEachRow(QStringLiteral("SELECT Codice, CodArt FROM Servizi WHERE Tipo = 'C' AND Data = ?"), {Value(date)},
                      [&](const db::RowView& r) {
                          day->second.emplace(db::TextOf(r.value(0)), db::TextOf(r.value(1)));
                          return true;
                      });
    }
    return day->second.count({codCli, codArt}) > 0;
}

std::vector<ChannelRow> ScanChannelFolder(const ServicesContext& context, const ChannelScanRequest& request) {
    db::Connection& c = context.connection();
    const ChannelKindInfo& kind = ChannelKindOf(request.kind);
    std::vector<ChannelRow> rows;
    std::map<QString, size_t> cur15Rows;  // fiscal code → its row
    std::set<QString> identifiers;
    const bool byName = request.kind == ChannelKind::DatiFatture || request.kind == ChannelKind::LiqIva;
    const KindService nameService = byName ? kindService(c, request.kind) : KindService{};
    for (const QString& name : filesOfKind(request.folder, kind)) {
        if (byName) {
            const std::optional<QString> id = IdentifierFromFileName(name, request.kind);
            // An identifier gives one row per scan, compared without case; a name that fits the
            // pattern but holds no valid identifier is passed over without a row.
            if (!id || !identifiers.insert(id->toUpper()).second) continue;
            rows.push_back(candidate(name, kind.rowKind, nameService, *id, request.competence));
            continue;
        }
        QFile file(QDir(request.folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            rows.push_back(refusedFile(name, QStringLiteral("File non leggibile")));
            continue;
        }
        const ChannelFileContent content = ReadChannelFile(file);
        if (!content.error.isEmpty()) {
            rows.push_back(refusedFile(name, content.error));
            continue;
        }
        if (content.format == ChannelFormat::Unknown) {
            if (!request.excludeUnrecognised) rows.push_back(refusedFile(name, kFileNotRecognised));
            continue;
        }
        const bool cur15 = content.format == ChannelFormat::Cur15;
        // The content decides, not the request: a CUR15 file found while scanning for Spesometro
        // gives CUR15 rows with the CUR15 service.
        const ChannelKind readAs = cur15 ? ChannelKind::Cur15 : ChannelKind::Spesometro;
        const KindService service = kindService(c, readAs);
        for (const QString& code : content.codes) {
            if (cur15) {
                // CUR15 codes add up over all files of the scan: a code on three records gives one
                // row with qta 3, while three NSP records give three rows. The map keeps
                // positions, not pointers, because the vector may move its rows as it grows.
                const auto found = cur15Rows.find(code);
                if (found != cur15Rows.end()) {
                    rows[found->second].qta += Decimal8::fromInt(1);
                    continue;
                }
                cur15Rows.emplace(code, rows.size());
            }
            rows.push_back(candidate(name, ChannelKindOf(readAs).rowKind, service, code, request.competence));
        }
    }
    const ClientIndex clients(c, true);
    ServizioGiaRegistrato registered(c);
    for (ChannelRow& row : rows) {
        if (row.status & ChannelFileNotRecognised) {
            row.status |= ChannelClientNotFound | ChannelServiceNotAssociated;
            row.ragSoc = kClientNotFoundText;
            row.descrizione = kServiceNotAssociatedText;
            continue;
        }
        // The VAT number is tried only when the fiscal code finds nobody.
        std::optional<FoundClient> client = clients.byFiscalCode(row.cf);
        if (!client) client = clients.byVatNumber(row.cf);
        if (client) {
            row.codCli = client->code;
            row.ragSoc = client->name;
        } else {
            row.status |= ChannelClientNotFound;
            row.ragSoc = kClientNotFoundText;
        }
        if (row.codArt.isEmpty()) {
            row.status |= ChannelServiceNotAssociated;
            row.descrizione = kServiceNotAssociatedText;
            continue;
        }
        // Ticked only when both client and service were found; the check below may take the tick
        // away again.
        row.selected = row.status == 0;
        if (!row.allowMulti && registered(row.codArt, row.codCli, row.data)) {
            row.status |= ChannelServiceRegistered;
            row.selected = false;
        }
        row.prz = documents::GetPrezzoServizio(context.documents, row.codArt, row.codCli, row.data);
    }
    StoreChannelRows(context, rows);
    return rows;
}

ChannelImportResult ImportChannelRows(const ServicesContext& context) {
    db::Connection& c = context.connection();
    ChannelImportResult result;
    db::Transaction t = c.transaction();
    // Comes before the read, so rows and services are looked at only once the lock is held.
    TakeImportLock(c, ImportLock::ChannelFiles);
    const std::vector<ChannelRow> rows = ReadChannelRows(context);
    // Checked against the services stored before the import began, so two
    // files of one client (two NSP files) still give two services.
    std::vector<std::pair<const ChannelRow*, CatalogueService>> accepted;
    std::map<QString, std::optional<CatalogueService>> catalogue;
    ServizioGiaRegistrato registered(c);
    // The clients again, as they are now: one cancelled or blocked since the
    // check gets nothing.
    const ClientIndex clients(c, true);
    for (const ChannelRow& row : rows) {
        if (!row.selected || row.codCli.isEmpty()) continue;
        if (!clients.holdsCode(row.codCli)) {
            ++result.inactiveClients;
            continue;
        }
        auto cached = catalogue.find(row.codArt);
        // A service missing from the catalogue is remembered too, as an empty optional; its rows
        // are left out without raising a counter.
        if (cached == catalogue.end()) cached = catalogue.emplace(row.codArt, ReadCatalogueService(c, row.codArt)).first;
        const std::optional<CatalogueService>& service = cached->second;
        if (!service) continue;
        if (!row.allowMulti && registered(service->codArt, row.codCli, row.data)) {
            ++result.skipped;
            continue;
        }
        // This keeps a pointer into rows, which must therefore stay unchanged until the inserts
        // are done.
        accepted.emplace_back(&row, *service);
    }
    std::map<QString, QString> clientVatCodes;
    std::map<QString, std::optional<Decimal8>> rates;
    ServiceWriter writer(context);
    // Inserts wait until every row has been checked. A row with allowMulti skips the registered
    // check, so the set of its date may be loaded only at a later row; inserting in the loop above
    // could make that later row look already registered.
    for (const auto& [row, service] : accepted) {
        auto clientVat = clientVatCodes.find(row->codCli);
        if (clientVat == clientVatCodes.end())
            clientVat = clientVatCodes.emplace(row->codCli, ClientVatCode(c, row->codCli)).first;
        const QString vatCode = ClientServiceVatCode(c, clientVat->second, service.codIvaVen);
        auto rate = rates.find(vatCode);
        if (rate == rates.end()) rate = rates.emplace(vatCode, VatRate(c, vatCode)).first;
        NewService s;
        s.codice = row->codCli;
        s.data = row->data;
        s.codArt = service.codArt;
        // Description, quantity and price are those stored with the row; unit, VAT code and rate
        // are looked up during the import.
        s.des = row->descrizione;
        s.um = service.codUM;
        s.qta = row->qta;
        s.prz = row->prz;
        s.codIva = vatCode;
        s.aliquota = rate->second;
        s.tipoZaru = service.tipoZaru;
        s.note = QStringLiteral("-> da file: ") + row->file;
        writer.insert(s);
        ++result.inserted;
    }
    t.commit();
    return result;
}

}  // namespace velmarp::services
