/*
 * Bills clients for the payroll work listed in a summary file. The stored column mapping says
 * which service each item column stands for, and one shared walk over the lines resolves client,
 * date, quantity and price. The check runs that walk to fill the log and count; the import repeats
 * it inside a locked transaction, collects the services in memory and writes them only if the walk
 * met no error. Because both run the same code, they differ only where the `importing` flag is
 * tested.
 */
#include "imports/PayrollImport.h"

#include <QFile>
#include <set>
#include <tuple>

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "encoding/Windows1252.h"
#include "files/FileError.h"
#include "ProgramHost.h"
#include "imports/ByteLineReader.h"
#include "imports/ImportedServices.h"
#include "prices/ServicePrice.h"

namespace velmarp::services {

namespace {

const QString kCat = QStringLiteral("TSVN");

QString logDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The log line of a file's client that is no single active client: none
// holds its number, or several do (they are listed, the user chooses).
QString unmatchedClientLine(const QString& name, const QString& key, const std::vector<FoundClient>& holders) {
    if (holders.empty())
        return QStringLiteral("*** CLIENTE NON TROVATO in anagrafica (%1 - P.IVA/CF %2)").arg(name, key);
    QStringList codes;
    for (const FoundClient& holder : holders) codes << QStringLiteral("%1-%2").arg(holder.code, holder.name);
    return QStringLiteral("*** CLIENTE NON UNIVOCO in anagrafica (%1 - P.IVA/CF %2): clienti attivi %3")
        .arg(name, key, codes.join(QStringLiteral(", ")));
}

// The note is part of the match, so a service typed by hand for the same client, article and day
// does not count as imported. The quantity is not compared: a corrected cell imported again for
// the same date is skipped, not updated.
bool alreadyImported(db::Connection& c, const QString& client, const QString& codArt, const QDate& date) {
    const db::Recordset r = c.query(QStringLiteral("SELECT COUNT(*) AS N FROM Servizi WHERE Tipo = 'C' AND Codice = ? "
                                                   "AND CodArt = ? AND Data = ? AND Note = ?"),
                                    {Value(client), Value(codArt), Value(date), Value(kPayrollNote)});
    return r.integer(QStringLiteral("N")) > 0;
}

}  // namespace

PayrollMapping ReadPayrollMapping(db::Connection& c) {
    PayrollMapping mapping;
    c.forEachRow(QStringLiteral("SELECT Lng1, str1 FROM Tabelle WHERE Cat = ? AND X1 = 'C' ORDER BY Lng1, Cod"),
                 {Value(kCat)}, [&](const db::RowView& r) {
                     const int column = int(db::IntegerOf(r.value(0)));
                     const QString code = db::TextOf(r.value(1)).trimmed();
                     // Rows come ordered by column and then `Cod`, so when two rows name one
                     // column the last `Cod` wins. A row with an empty code leaves its column
                     // unmapped.
                     if (column >= PayrollFirstItemColumn && !code.isEmpty()) mapping[column] = code;
                     return true;
                 });
    return mapping;
}

// Updates the column's row, or inserts it when the update touches none. An empty `codArt` keeps
// the row, but ReadPayrollMapping then drops it, so the column is no longer imported.
void SavePayrollMapping(db::Connection& c, int column, const QString& headerText, const QString& codArt,
                        const QString& userName) {
    // The key counts columns from 1 and the description from 0: column 6 gives `COL_06` and
    // `<colonna 5>`.
    const QString cod = QStringLiteral("COL_%1").arg(column, 2, 10, QLatin1Char('0'));
    const QString desc = QStringLiteral("<colonna %1>").arg(column - 1);
    db::Transaction t = c.transaction();
    // One list serves both statements, so the placeholders of the UPDATE and of the INSERT must
    // stay in this same order.
    const std::vector<Value> values = {Value(desc),        Value(codArt),     Value(headerText.left(50)), Value(column),
                                       Value(userName.left(20)), Value(Now()), Value(kCat),              Value(cod)};
    const QString user = c.dialect().identifier(QStringLiteral("User"));
    const QString time = c.dialect().identifier(QStringLiteral("Time"));
    const QString descColumn = c.dialect().identifier(QStringLiteral("Desc"));
    if (c.execute(QStringLiteral("UPDATE Tabelle SET %1 = ?, str1 = ?, str2 = ?, Lng1 = ?, X1 = 'C', %2 = ?, %3 = ?, "
                                 "Mode = 1 WHERE Cat = ? AND Cod = ?")
                      .arg(descColumn, user, time),
                  values) == 0)
        c.execute(QStringLiteral("INSERT INTO Tabelle (%1, str1, str2, Lng1, X1, %2, %3, Mode, Cat, Cod) "
                                 "VALUES (?, ?, ?, ?, 'C', ?, ?, 2, ?, ?)")
                      .arg(descColumn, user, time),
                  values);
    t.commit();
}

// The context and the file are held by reference and must outlive this object; the mapping is its
// own.
PayrollImport::PayrollImport(const ServicesContext& context, const PayrollFile& file, PayrollMapping mapping, int year)
    : context_(context), file_(file), mapping_(std::move(mapping)), year_(year) {}

QStringList PayrollImport::logHead(const QDateTime& when) const {
    const QString stars(113, QLatin1Char('*'));
    QStringList log = {stars,
                       QStringLiteral(" IMPORTAZIONE SERVIZI DA RIEPILOGO CEDOLINI TESVANA"),
                       QStringLiteral(" data ") + when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                       QStringLiteral(" utente ") + context_.documents.userName,
                       QStringLiteral(" PC ") + context_.documents.workstation,
                       stars,
                       QString()};
    QStringList mapped = {QStringLiteral("COLONNE DA IMPORTARE:")};
    QStringList unmapped = {QStringLiteral("COLONNE NON IMPORTATE:")};
    // Goes by the header's columns, so a mapped column beyond the header's end appears in neither
    // list.
    for (int column = PayrollFirstItemColumn; column <= file_.columns.size(); ++column) {
        const auto found = mapping_.find(column);
        const QString head = QStringLiteral("  [%1]: ").arg(file_.columns[column - 1]);
        if (found != mapping_.end()) mapped << head + found->second;
        else unmapped << head;
    }
    log << mapped << QString() << unmapped << QString() << QString();
    return log;
}

// `out` may be null only when `importing` is false, since that pass leaves each cell before
// anything is pushed.
PayrollPassResult PayrollImport::walk(bool importing, QStringList& log, std::vector<NewService>* out) const {
    db::Connection& c = context_.connection();
    PayrollPassResult result;
    // Damaged lines found while reading count as errors here, which is how they block the import.
    for (const PayrollError& e : file_.errors) {
        log << QStringLiteral("*** ") + e.text;
        ++result.errors;
    }
    // A cancelled client (one merged into another) is never billed.
    const ClientIndex clients(c, true);
    std::optional<FoundClient> client;
    QString previous;
    // An empty key on the first line equals the initial `previous`; without this flag that line
    // would skip the client lookup and its error.
    bool first = true;
    // Codes missing from the catalogue are cached too, as an empty entry, so each code is read
    // once per walk.
    std::map<QString, std::optional<CatalogueService>> services;
    for (const PayrollLine& line : file_.lines) {
        const QString period = line.field(PayrollPeriodColumn);
        // Skipped before the client key is read, so a totals line neither starts a new client nor
        // counts as a bad period.
        if (IsPayrollTotalsLine(period)) continue;
        const std::optional<QDate> date = PayrollServiceDate(period, year_);
        if (!date) {
            log << QStringLiteral("   Periodo non riconosciuto (%1)").arg(period);
            ++result.errors;
        }
        const QString key = line.field(PayrollClientColumn);
        // Looks the client up only when the key changes. An unknown client with twelve consecutive
        // lines is one error; if its key returns after another client's lines, it is looked up and
        // counted again.
        if (first || key != previous) {
            first = false;
            previous = key;
            std::vector<FoundClient> holders = clients.allByVatNumber(key);
            // The fiscal code is tried only when no client holds the key as VAT number; several
            // VAT holders stay ambiguous.
            if (holders.empty()) holders = clients.allByFiscalCode(key);
            client = holders.size() == 1 ? std::optional<FoundClient>(holders.front()) : std::nullopt;
            if (!importing) log << QString();
            if (client) {
                host::Host().StatusText(
                    QStringLiteral("Importazione servizi cliente %1 %2 ...").arg(client->code, client->name));
                if (!importing) log << QStringLiteral("CLIENTE %1-%2").arg(client->code, client->name);
            } else {
                // Named in both passes: a client the check found may be gone by the import.
                log << unmatchedClientLine(line.field(PayrollNameColumn), key, holders);
                ++result.errors;
            }
        }
        // Tested only here, so a line with a bad period still opens its client's section in the
        // log.
        if (!client || !date) continue;
        for (const auto& [column, code] : mapping_) {
            if (column > line.fields.size()) continue;
            auto cached = services.find(code);
            if (cached == services.end()) cached = services.emplace(code, ReadCatalogueService(c, code)).first;
            // A mapped code missing from the catalogue is logged for each line but not counted as
            // an error, so it does not stop the import of the other columns.
            if (!cached->second) {
                log << QStringLiteral("***Codice servizio non trovato (%1)").arg(code);
                continue;
            }
            const CatalogueService& service = *cached->second;
            const QString cell = line.field(column);
            const std::optional<Decimal8> qta = PayrollQuantity(cell);
            if (!qta) {
                log << QStringLiteral("*** ") + LineErrorText(line.number, QStringLiteral("quantità non valida (%1)").arg(cell));
                ++result.errors;
                continue;
            }
            // Priced before the zero test, so the check reports a missing price even where the
            // quantity is zero.
            const Decimal8 prz = documents::GetPrezzoServizio(context_.documents, service.codArt, client->code, *date);
            if (!importing && prz == Decimal8())
                log << QStringLiteral("   Codice servizio %1: prezzo standard non definito o listino inesistente.")
                           .arg(service.codArt);
            if (*qta == Decimal8()) continue;
            // Looks in the database, and the import inserts only after the walk, so lines of one
            // file never skip each other.
            if (alreadyImported(c, client->code, service.codArt, *date)) {
                if (!importing)
                    log << QStringLiteral("   Già importato: %1 [%2]: %3").arg(logDate(*date), service.codArt, cell.trimmed());
                ++result.skipped;
                continue;
            }
            ++result.services;
            if (!importing) {
                log << QStringLiteral("   Importato: %1 [%2]: %3").arg(logDate(*date), service.codArt, cell.trimmed());
                continue;
            }
            NewService s;
            s.codice = client->code;
            s.data = *date;
            s.codArt = service.codArt;
            const QString description = (service.descrizione + QLatin1Char(' ') + service.descAgg).trimmed();
            // For example "Cedolini - marzo (n. 3)", cut to 255 characters.
            s.des = QStringLiteral("%1 - %2 (n. %3)").arg(description, period, cell.trimmed()).left(255);
            s.um = service.codUMVen.trimmed().isEmpty() ? QStringLiteral("NR") : service.codUMVen;
            s.qta = *qta;
            s.prz = prz;
            s.codIva = ClientServiceVatCode(c, client->vatCode, service.codIvaVen);
            s.aliquota = VatRate(c, s.codIva).value_or(Decimal8());
            s.tipoZaru = service.tipoZaru;
            // alreadyImported searches for this exact note; a different text here would let the
            // same file be billed twice.
            s.note = kPayrollNote;
            out->push_back(std::move(s));
        }
    }
    return result;
}

PayrollPassResult PayrollImport::check(QStringList& log) const { return walk(false, log, nullptr); }

PayrollPassResult PayrollImport::import(QStringList& log) const {
    db::Connection& c = context_.connection();
    db::Transaction t = c.transaction();
    // Taken before the walk, so the search for services already imported and the inserts that rely
    // on it fall under the same lock.
    TakeImportLock(c, ImportLock::Payroll);
    std::vector<NewService> services;
    PayrollPassResult result = walk(true, log, &services);
    // The log keeps the walk's lines, while the counts of services and skipped cells go back to
    // zero because nothing was written.
    if (result.errors > 0) return {result.errors, 0, 0};  // rolled back: nothing recorded
    ServiceWriter writer(context_);
    for (const NewService& s : services) writer.insert(s);
    t.commit();
    return result;
}

void WritePayrollLog(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(75, path);
    // The whole text is built first and written at once, so one comparison of sizes detects a
    // short write.
    QByteArray bytes;
    for (const QString& line : lines) bytes += EncodeAnsi(line) + "\r\n";
    if (file.write(bytes) != bytes.size()) throw FileError(57, path);
}

}  // namespace velmarp::services
