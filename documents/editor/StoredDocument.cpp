/*
 * Loads a stored document's parts with separate queries. ReadDocumentRows builds each row twice
 * from the same record: as grid texts through FormatStoredCell and as numbers through
 * StoredEditorRow, so the amounts are not parsed back from formatted text. Rows and exports are
 * looked up by fiscal year and registration number, whereas attachments and the collection check
 * use the header's ID; the two keys are not interchangeable.
 */
#include "editor/StoredDocument.h"

#include <QFileInfo>

#include "db/Connection.h"
#include "records/DocumentExports.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

// The filter does not limit the result to one header. If several share type, year, series and
// number, they come back with the lowest Numero first.
db::Recordset ReadDocumentHeader(db::Connection& connection, const QString& tipoDoc, int esercizio,
                                 const QString& serieDoc, long long numDoc) {
    return connection.query(QStringLiteral("SELECT * FROM MovMagTestata WHERE TipoDoc = ? AND Esercizio = ? "
                                           "AND SerieDoc = ? AND NumDoc = ? ORDER BY Numero"),
                            {Value(tipoDoc), Value(esercizio), Value(serieDoc), Value(numDoc)});
}

// The column's cell format decides first, and the column's type counts only for AsStored. A
// missing value therefore shows as "0" under ZeroIfNull, as nothing under Currency or AsStored,
// and as whatever FormatAsText makes of it under Pattern.
QString FormatStoredCell(const DocGridColumn& column, const Value& value, const QString& currencyFormat) {
    switch (column.cellFormat) {
    case CellFormat::ZeroIfNull:
        return value.isNull() || value.isEmpty() ? QStringLiteral("0") : FormatAsText(value, QString());
    case CellFormat::Currency:
        // Zero is tested on the value converted to money, so a stored 0 leaves the cell empty
        // instead of showing a formatted zero.
        if (value.isBlank() || value.toMoney().isZero()) return QString();
        return FormatAsText(value, currencyFormat);
    case CellFormat::Pattern:
        return FormatAsText(value, column.format);
    case CellFormat::AsStored:
        break;
    }
    // Reached only by AsStored columns. The blank test comes before the Boolean one, so a flag
    // never set stays empty and differs from a stored false, which shows "0".
    if (value.isBlank()) return QString();
    if (column.type == CellType::Boolean) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return FormatAsText(value, QString());
}

// Fields are fetched by name, so the query behind the row must select all of them, as the m.* in
// ReadDocumentRows does. Quantities, prices, discounts and rates are read as decimals, and the
// three row totals as money.
EditorRow StoredEditorRow(const db::RowView& r) {
    auto dec = [&](const char* name) { return r.value(QString::fromLatin1(name)).toDecimal(); };
    auto money = [&](const char* name) { return r.value(QString::fromLatin1(name)).toMoney(); };
    auto text = [&](const char* name) { return r.value(QString::fromLatin1(name)).toText(); };
    EditorRow row;
    row.articolo = text("Articolo");
    row.umImb = text("UMImb");
    row.qtaImb = dec("QtaImb");
    row.qta = dec("Quantita");
    row.prezzo = dec("Costounitario");
    row.sc1 = dec("sc1");
    row.sc2 = dec("sc2");
    row.sc3 = dec("sc3");
    row.scextra = dec("scExtra");
    row.scval = dec("scVal");
    row.scInc1 = dec("scInc1");
    row.scInc2 = dec("scInc2");
    row.codIva = text("CodIVA");
    row.aliqIva = dec("Aliquota");
    row.codRit = text("CodRit");
    row.aliqRit = dec("AliqRit");
    row.tipoZaru = int(r.value(QStringLiteral("TipoZaru")).toInt());
    row.rifEsercizio = int(r.value(QStringLiteral("RifEsercizio")).toInt());
    row.rifNumero = r.value(QStringLiteral("RifNumero")).toInt();
    row.rifNumRiga = r.value(QStringLiteral("RifNumRiga")).toInt();
    row.przNetto = dec("PrzNetto");
    // The totals are taken as stored, not worked out again from quantity, price and discounts, so
    // opening a document does not alter its amounts.
    row.imponibile = money("TotImp");
    row.imposta = money("TotIVA");
    row.totale = money("TotRiga");
    return row;
}

// Rows are sorted by OrdRiga, with NumRiga only breaking ties. The service is found by a subquery
// with MIN, not a join, so a row that several services point at still appears once, with the
// lowest service ID; for services 12 and 15 it gives 12.
std::vector<StoredRow> ReadDocumentRows(db::Connection& connection, const std::vector<DocGridColumn>& columns,
                                        int esercizio, long long numero, const QString& currencyFormat) {
    // The service a row billed points at the row by (RifEsercizio, RifNumero, RifNumRiga).
    const QString sql = QStringLiteral(
        "SELECT m.*, (SELECT MIN(s.ID) FROM Servizi s WHERE s.RifEsercizio = m.Esercizio "
        "AND s.RifNumero = m.Numero AND s.RifNumRiga = m.NumRiga) AS LinkedService "
        "FROM MovimentiMagazzino m WHERE m.Esercizio = ? AND m.Numero = ? ORDER BY m.OrdRiga, m.NumRiga");
    std::vector<StoredRow> rows;
    std::vector<int> fieldOf;  // the row field of each grid column, -1 when none
    const int idColumn = DocColumnIndex(columns, QStringLiteral("IDServizio"));
    connection.forEachRow(sql, {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
        // Field positions are looked up on the first record, the first point where a RowView is at
        // hand, and reused for the later ones. A column with no row field gets -1, and its cell
        // stays empty unless it is filled below.
        if (fieldOf.empty()) {
            for (const DocGridColumn& c : columns) fieldOf.push_back(c.rowColumn.isEmpty() ? -1 : r.fieldIndex(c.rowColumn));
        }
        StoredRow row;
        row.cells.resize(columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            if (fieldOf[i] >= 0) row.cells[i] = FormatStoredCell(columns[i], r.value(fieldOf[i]), currencyFormat);
        row.state = int(r.value(QStringLiteral("Stato")).toInt());
        row.numRiga = r.value(QStringLiteral("NumRiga")).toInt();
        row.amounts = StoredEditorRow(r);
        // Derived from the amounts just read, so it must come after them. Either discount being
        // different from zero is enough.
        row.unconditionalDiscount = !row.amounts.scInc1.isZero() || !row.amounts.scInc2.isZero();
        row.idServizio = r.value(QStringLiteral("LinkedService")).toInt();
        // Runs after the cell loop so that the linked service replaces any text put there. With no
        // linked service the cell keeps what the loop gave it.
        if (idColumn >= 0 && row.idServizio != 0) row.cells[idColumn] = QString::number(row.idServizio);
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

// The last element is taken as the latest export, which relies on DocumentExports listing them
// from oldest to newest. A document never exported gives nullopt, and the check for later changes
// is then not run.
std::optional<XmlExportMark> LatestXmlExport(db::Connection& connection, int esercizio, long long numero) {
    const std::vector<DocumentExport> exports = DocumentExports(connection, esercizio, numero);
    if (exports.empty()) return std::nullopt;
    return XmlExportMark{QFileInfo(exports.back().file).fileName(), exports.back().when,
                         ChangedSinceLatestExport(connection, esercizio, numero)};
}

QString XmlExportCaption(const XmlExportMark& mark) {
    // In the date pattern MM is the month and mm the minutes, and hh without an AM/PM marker
    // counts 24 hours: five past two in the afternoon reads 14:05.
    return (mark.outdated ? QStringLiteral("XML da generare di nuovo, documento modificato dopo il file ")
                          : QStringLiteral("XML generato: ")) +
           mark.fileName + QStringLiteral("  (") + mark.when.toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
           QLatin1Char(')');
}

bool IsCollectionInvoice(db::Connection& connection, long long headerId) {
    const QString sql =
        connection.dialect().limit(QStringLiteral("SELECT IDRec FROM ScadRighe WHERE Lng1 = ? ORDER BY IDRec"), 1);
    // The zero test comes first, so a document without a header ID runs no query and cannot match
    // instalments whose Lng1 is 0. One record is enough to answer, hence the limit, whose syntax
    // is left to the connection's dialect.
    return headerId != 0 && !connection.query(sql, {Value(headerId)}).isEmpty();
}

QList<QStringList> ReadAttachments(db::Connection& connection, long long headerId) {
    QList<QStringList> files;
    connection.forEachRow(QStringLiteral("SELECT str50a, str255a FROM MovMagExt WHERE IDRec = ? AND Tipo = 'FILE' "
                                         "ORDER BY Codice"),
                          {Value(headerId)}, [&](const db::RowView& r) {
        // Values are read by position, so the order of the selected columns fixes the pair: str50a
        // first, str255a second.
        files.append(QStringList{r.value(0).toText(), r.value(1).toText()});
        return true;
    });
    return files;
}

}  // namespace velmarp::documents
