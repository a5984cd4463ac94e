/*
 * Fills a company with the sales causal VEN, the currency EUR and the document types of the table
 * below, all in one transaction. Each row is looked up by its key and inserted only when the
 * lookup finds nothing, so a second run over the same company adds nothing. The causal and the
 * currency go in first, because the type rows refer to VEN.
 */
#include "seeds/ShippedDocumentTypes.h"

#include <QString>

#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct ShippedType {
    const char* code;
    // Converted with fromUtf8, so accented letters are fine here; the other texts go through
    // fromLatin1 and have to stay plain ASCII.
    const char* description;
    const char* category;
    int index;
    bool withholding, contribution, dueDates, newDocument;
    // The type a document of this type is turned into; empty when newDocument is false.
    const char* newDocType;
    const char* layout;  // the layout shipped in templates/
};

// PROF is processed into FATT once collected, by instalments: it keeps due dates
// like the others. Every type numbers its own documents.
constexpr ShippedType kTypes[] = {
    {"PROF", "Notula pro-forma", "PF", 1, true, true, true, true, "FATT", "doc.proforma.rpt"},
    {"NOTA", "Notula", "PA", 2, true, true, true, false, "", "doc.parcella.rpt"},
    {"FATT", "Fattura", "FA", 3, true, true, true, false, "", "doc.fattura.rpt"},
    {"NC", "Nota di credito", "NC", 4, true, true, true, false, "", "doc.notacredito.rpt"},
};

// The keys bind to the question marks of the statement in their order.
bool exists(db::Connection& c, const QString& sql, const std::vector<Value>& keys) {
    return !c.query(sql, keys).isEmpty();
}

}  // namespace

void AddShippedDocumentTypes(db::Connection& c) {
    db::Transaction t = c.transaction();
    if (!exists(c, QStringLiteral("SELECT Codice FROM TabCauMagaz WHERE Codice = ?"), {Value("VEN")}))
        c.execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte, ValoreProp, "
                                 "Statistiche, Segno) VALUES ('VEN', 'Vendita prestazioni', 'V', 'C', 1, ?, 1)"),
                  {Value(true)});
    if (!exists(c, QStringLiteral("SELECT Codice_Valuta FROM TabValut WHERE Codice_Valuta = ?"), {Value("EUR")}))
        c.execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, Simbolo) "
                                 "VALUES ('EUR', 'Euro', ?, ?, '#,##0.00', '€')"),
                  {Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(1))});
    for (const ShippedType& type : kTypes) {
        const QString code = QString::fromLatin1(type.code);
        if (!exists(c, QStringLiteral("SELECT Codice FROM TipiDoc WHERE Codice = ?"), {Value(code)})) {
            // For PROF this stores the new-document flag with target FATT and causal VEN; for NOTA
            // the flag is false and both texts are empty. TipoDocNum receives the type's own code,
            // which gives each type its separate numbering.
            c.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, Categoria, Indice, CodCauMag, CodDep, "
                                     "DocSerie, GestioneRit, GestioneCPA, CauAmmesse, FlgNewDoc, NewDocTipo, NewDocCau, "
                                     "TipoDocNum, FlgScadenze) VALUES (?, ?, ?, ?, 'VEN', '000', '', ?, ?, '|VEN|', ?, ?, ?, ?, ?)"),
                      {Value(code), Value(QString::fromUtf8(type.description)), Value(QString::fromLatin1(type.category)),
                       Value(type.index), Value(type.withholding), Value(type.contribution), Value(type.newDocument),
                       Value(QString::fromLatin1(type.newDocType)),
                       Value(type.newDocument ? QStringLiteral("VEN") : QString()), Value(code), Value(type.dueDates)});
            // Written only together with a new type row, whereas the REPORT row below has a check
            // of its own and also reaches types that were already there.
            c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str1a, Flags) VALUES (?, 'DOC', '1', '0', 0)"),
                  {Value(code)});
        }
        // A type without reports of its own prints with the shipped layout.
        if (!exists(c, QStringLiteral("SELECT Codice FROM TipiDocExt WHERE Codice = ? AND Tipo = 'REPORT'"), {Value(code)}))
            c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str50a, str255, Flags) "
                                     "VALUES (?, 'REPORT', '1', ?, ?, 0)"),
                      {Value(code), Value(QString::fromUtf8(type.description)), Value(QString::fromLatin1(type.layout))});
    }
    t.commit();
}

}  // namespace velmarp::schema
