/*
 * Holds the fixed catalogue of coded lists and the small text rules that go with it. The catalogue
 * is one constant vector, built at the first call of AllCategories; CategoriesOf copies entries
 * out of it, while FindCategory points into it. The table and column names of an entry end up in
 * the SQL of the coded items, where dedicated() decides between the two kinds of key. The
 * remaining functions work on strings alone and touch no database.
 */
#include "tables/CodedCategories.h"

namespace velmarp::registries {

namespace {

CodedCategory inTabelle(const char* caption, const char* code) {
    return {QString::fromUtf8(caption), QString::fromLatin1(code), QStringLiteral("Tabelle"), QStringLiteral("Cod"),
            QStringLiteral("Desc")};
}

}  // namespace

// Decided by the code, not by `table`, so the two must agree: an entry with its own table also
// needs its code in IsDedicatedCategory, or its items would be looked up by Cat and Cod.
bool CodedCategory::dedicated() const { return IsDedicatedCategory(code); }

const std::vector<CodedCategory>& AllCategories() {
    static const std::vector<CodedCategory> all = {
        {QStringLiteral("Causali"), QStringLiteral("CM"), QStringLiteral("TabCauMagaz"), QStringLiteral("Codice"),
         QStringLiteral("Descrizione")},
        inTabelle("Pagamenti", "CP"),
        {QStringLiteral("I.V.A."), QStringLiteral("IV"), QStringLiteral("TabIVA"), QStringLiteral("Codice_IVA"),
         QStringLiteral("Descrizione")},
        {QStringLiteral("Valute"), QStringLiteral("VA"), QStringLiteral("TabValut"), QStringLiteral("Codice_Valuta"),
         QStringLiteral("Descrizione")},
        inTabelle("Causali ritenute", "RI"),
        {QStringLiteral("Banche"), QStringLiteral("BA"), QStringLiteral("TabBanch"), QStringLiteral("Codice_Banca"),
         QStringLiteral("Descrizione_Banca")},
        inTabelle("Nazioni", "NA"),
        {QStringLiteral("Zone"), QStringLiteral("ZN"), QStringLiteral("TabZone"), QStringLiteral("Codice_Zona"),
         QStringLiteral("Descrizione_Zona")},
        inTabelle("Unità di misura", "UM"),
        inTabelle("Categorie clienti", "XC"),
        inTabelle("Tipologie clienti", "TC"),
        inTabelle("Settori di attività", "SA"),
        inTabelle("Descrizione aggiuntive", "DA"),
        inTabelle("Tipi fatturazione", "TFAT"),
    };
    return all;
}

std::vector<CodedCategory> CategoriesOf(const QString& captionList) {
    // Only a blank list takes the default; "|" alone is not blank and gives no category.
    const QString list = captionList.trimmed().isEmpty() ? kDefaultCategoryList : captionList;
    std::vector<CodedCategory> out;
    for (const QString& caption : list.split(QLatin1Char('|'))) {
        for (const CodedCategory& c : AllCategories())
            if (!caption.trimmed().isEmpty() && c.caption.compare(caption.trimmed(), Qt::CaseInsensitive) == 0)
                out.push_back(c);
    }
    return out;
}

const CodedCategory* FindCategory(const QString& code) {
    // The pointer stays valid until the program ends, since the vector is static and constant.
    for (const CodedCategory& c : AllCategories())
        if (c.code.compare(code, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

bool IsDedicatedCategory(const QString& code) {
    // An empty code would become "|" and be found, and "CM|BA" would match across two entries,
    // hence both tests before the search.
    return !code.isEmpty() && !code.contains(QLatin1Char('|')) &&
           QStringLiteral("CM|BA|ZN|VA|IV|").contains(code + QLatin1Char('|'), Qt::CaseInsensitive);
}

QString CategoryReportFile(const QString& code) { return QStringLiteral("tab") + code + QStringLiteral(".rpt"); }

QString CurrencyFormat(int decimals) {
    QString format = QStringLiteral("#,##0");
    // With 2 decimals the format is "#,##0.00"; zero or a negative count adds no point.
    if (decimals > 0) format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format;
}

bool MayDeleteCodedItem(const QString& category, const QString& code) {
    if (category.compare(QLatin1String("VA"), Qt::CaseInsensitive) != 0) return true;
    const QString c = code.trimmed();
    return c.compare(QLatin1String("EUR"), Qt::CaseInsensitive) != 0 &&
           c.compare(QLatin1String("LIT"), Qt::CaseInsensitive) != 0;
}

QString EncodeDocumentTypes(const QStringList& items) {
    QString stored;
    for (const QString& item : items) {
        if (item.trimmed().isEmpty()) continue;
        // "FT: Fattura" and "NC" are stored as "FT;NC;": the text after the first colon is dropped
        // and cannot be restored from the stored form.
        const int colon = item.indexOf(QLatin1Char(':'));
        stored += (colon < 0 ? item : item.left(colon)).trimmed() + QLatin1Char(';');
    }
    return stored;
}

QStringList DocumentTypeCodes(const QString& stored) {
    QStringList codes;
    // The closing ";" leaves an empty last part in the split, dropped here with other blank parts.
    for (const QString& part : stored.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty()) codes << part.trimmed();
    return codes;
}

}  // namespace velmarp::registries
