/*
 * Splits the payroll summary into a header and numbered data lines, and interprets their periods
 * and quantities. Problems in the content are gathered in the result instead of thrown, so one
 * reading can report several damaged lines. The period and quantity helpers keep no state and are
 * applied later, line by line.
 */
#include "imports/PayrollSummary.h"

#include <QStringDecoder>

#include "encoding/Windows1252.h"
#include "imports/ByteLineReader.h"
#include "text/DateUtils.h"

namespace velmarp::services {

namespace {

// Lower case and in calendar order: PayrollServiceDate compares lowered text and takes the index
// plus one as the month. The first three letters differ for all twelve.
const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

bool isUtf8(const std::vector<QByteArray>& lines) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (const QByteArray& line : lines) {
        // The decoder works only when its result is converted to QString, so this assignment must
        // come before `hasError`.
        const QString text = decoder.decode(line);
        if (decoder.hasError()) return false;
    }
    return true;
}

}  // namespace

PayrollFile ReadPayrollFile(QIODevice& device, int startLine) {
    PayrollFile file;
    std::vector<QByteArray> raw;
    ByteLineReader reader(device);
    QByteArray line;
    while (reader.next(line))
        if (!line.trimmed().isEmpty()) raw.push_back(line);
    if (!reader.error().isEmpty()) {
        const long long number = static_cast<long long>(raw.size()) + 1;
        file.errors.push_back({number, LineErrorText(number, reader.reason())});
    }
    if (raw.empty()) return file;
    const bool utf8 = isUtf8(raw);
    const auto decode = [utf8](const QByteArray& bytes) { return utf8 ? QString::fromUtf8(bytes) : DecodeAnsi(bytes); };
    const QStringList header = decode(raw.front()).split(QLatin1Char(';'));
    // The header "a;b;c;d;e;f;" splits into seven fields and gives six columns.
    file.columns = header.mid(0, header.size() - 1);
    if (file.columns.size() < PayrollFirstItemColumn) {
        // Put first so that it precedes a read error, which has a later position.
        file.errors.insert(file.errors.begin(),
                           {1, LineErrorText(1, QStringLiteral("intestazione con %1 colonne, ne servono almeno %2")
                                                    .arg(file.columns.size())
                                                    .arg(PayrollFirstItemColumn))});
        return file;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        const long long number = static_cast<long long>(i) + 1;
        if (number < startLine) continue;
        QStringList fields = decode(raw[i]).split(QLatin1Char(';'));
        // Compared before the last field is dropped, so a data line needs its closing ";" just as
        // the header does.
        if (fields.size() != header.size()) {
            file.errors.push_back({number, LineErrorText(number, QStringLiteral("%1 campi invece di %2")
                                                                      .arg(fields.size())
                                                                      .arg(header.size()))});
            continue;
        }
        fields.removeLast();
        file.lines.push_back({number, fields});
    }
    return file;
}

bool IsPayrollTotalsLine(const QString& period) { return period.contains(QLatin1String("TOTALI"), Qt::CaseInsensitive); }

std::optional<QDate> PayrollServiceDate(const QString& period, int year) {
    const QString p = period.trimmed().toLower();
    if (p == QLatin1String("13a")) return QDate(year, 12, 31);
    if (p == QLatin1String("14a")) return QDate(year, 6, 30);
    for (int m = 0; m < 12; ++m) {
        const QString name = QLatin1String(kMonths[m]);
        // "set" gives 30 September; "se" or "sett" gives no date.
        if (p == name || (p.size() == 3 && name.startsWith(p))) return LastDayOfMonth(QDate(year, m + 1, 1));
    }
    return std::nullopt;
}

std::optional<Decimal8> PayrollQuantity(const QString& cell) {
    const QString text = cell.trimmed();
    if (text.isEmpty()) return Decimal8();
    const std::optional<Decimal8> q = Decimal8::parseItalian(text);
    if (!q || *q < Decimal8()) return std::nullopt;
    return q;
}

// In January 2025 this proposes 2024, in February 2025 it proposes 2025.
int DefaultPayrollYear(const QDate& today) { return today.addMonths(-1).year(); }

bool IsValidPayrollYear(int year) { return year >= 1990 && year <= 2100; }

}  // namespace velmarp::services
