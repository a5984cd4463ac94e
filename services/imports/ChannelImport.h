#pragma once
// The candidate services of the tax-agency channel files of a folder, and
// their import as services of the clients found.

#include <QDate>
#include <QString>
#include <map>
#include <set>
#include <vector>

#include "core/FixedDecimal.h"
#include "imports/ChannelFiles.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

// Status bits of a candidate row.
inline constexpr int ChannelFileNotRecognised = 1;
inline constexpr int ChannelClientNotFound = 2;
inline constexpr int ChannelServiceNotAssociated = 4;
inline constexpr int ChannelServiceRegistered = 8;

inline const QString kFileNotRecognised = QStringLiteral("Formato file non riconosciuto");
inline const QString kClientNotFoundText = QStringLiteral("*** cliente non trovato ***");
inline const QString kServiceNotAssociatedText = QStringLiteral("*** servizio non associato ***");

struct ChannelRow {
    bool selected = false;
    int status = 0;
    QString file;
    QString tipoFile;
    QString codArt;
    QString descrizione;
    Decimal8 prz;
    QString cf;
    QString codCli;
    QString ragSoc;
    Decimal8 qta;
    QDate data;
    bool allowMulti = false;
    long long idRec = 0;  // key of its row in the workstation's table
};

struct ChannelScanRequest {
    QString folder;
    ChannelKind kind = ChannelKind::Spesometro;
    QDate competence;
    bool excludeUnrecognised = true;
};

// Reads the folder's files of the kind, in name order, into one row per
// record, fiscal code or file, with its client, service, price and status,
// kept in the workstation's table (see ChannelWorkTable.h) and answered. A
// damaged file gives only a status-1 row whose kind names the line.
std::vector<ChannelRow> ScanChannelFolder(const ServicesContext& context, const ChannelScanRequest& request);

// ServizioGiaRegistrato: whether the client already has that service dated
// that day. The services of each day asked about are read once, when first
// asked: a checker answers for the database as it stood then.
class ServizioGiaRegistrato {
public:
    explicit ServizioGiaRegistrato(db::Connection& c) : c_(c) {}
    bool operator()(const QString& codArt, const QString& codCli, const QDate& date);

private:
    db::Connection& c_;
    std::map<QDate, std::set<std::pair<QString, QString>>> days_;  // day → (client, service)
};

// Records the ticked rows of the workstation's table whose service is in the
// catalogue, with the VAT code ClientServiceVatCode gives the client, in one
// transaction under the import's lock; a row whose service
// the client already has on that day (stored before the import began) is
// skipped and counted, as is a row of a client the registry no longer counts
// as active (cancelled or blocked since the check). Errors roll everything
// back and reach the caller.
struct ChannelImportResult {
    int inserted = 0;
    int skipped = 0;          // already registered
    int inactiveClients = 0;  // rows of a client no longer active
};
ChannelImportResult ImportChannelRows(const ServicesContext& context);

}  // namespace velmarp::services
