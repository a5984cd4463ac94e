#pragma once
// The fourteen coded lists of a company that the coded-tables editor keeps:
// nine categories of the table Tabelle and five lists with tables of their
// own (causals CM, banks BA, zones ZN, currencies VA, VAT codes IV).

#include <QString>
#include <QStringList>
#include <vector>

namespace velmarp::registries {

struct CodedCategory {
    QString caption;     // "Pagamenti"
    QString code;        // "CP"
    QString table;       // "Tabelle" or the dedicated table
    QString keyColumn;   // "Cod" or the dedicated key
    QString descColumn;  // "Desc" or the dedicated description
    bool dedicated() const;
};

// The editor's default list, as its captions joined by "|".
inline const QString kDefaultCategoryList = QStringLiteral(
    "Causali|Pagamenti|I.V.A.|Valute|Causali ritenute|Banche|Nazioni|Zone|Unità di misura|Categorie clienti|"
    "Tipologie clienti|Settori di attività|Descrizione aggiuntive|Tipi fatturazione");

// Every category, in the order of the default list.
const std::vector<CodedCategory>& AllCategories();
// The categories whose captions a list ("a|b|c") names, in its order; an
// empty list takes the default one; unknown and empty captions are skipped.
std::vector<CodedCategory> CategoriesOf(const QString& captionList);
// The category of a code (ignoring case); nullptr when none.
const CodedCategory* FindCategory(const QString& code);
// CM, BA, ZN, VA and IV keep their items in tables of their own.
bool IsDedicatedCategory(const QString& code);

// The report that prints a category: "tab" + code + ".rpt".
QString CategoryReportFile(const QString& code);

// A currency's display format: "#,##0", then "." and one "0" per decimal.
QString CurrencyFormat(int decimals);
// The currencies EUR and LIT are never deleted; any other item may be.
bool MayDeleteCodedItem(const QString& category, const QString& code);

// The document types of an additional description: its items ("code: text"
// or a bare code) stored as each code followed by ";", and back.
QString EncodeDocumentTypes(const QStringList& items);
QStringList DocumentTypeCodes(const QString& stored);

}  // namespace velmarp::registries
