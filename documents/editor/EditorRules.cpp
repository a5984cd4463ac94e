/*
 * Decides which document buttons stay enabled, walks the document numbers of a series and peeks at
 * the numbers for a new document. DocNavigation works on a list read once by load; move and
 * position only shift an index in it, so documents added later appear after another load. The
 * index is -1 exactly when the list is empty.
 */
#include "editor/EditorRules.h"

#include <algorithm>

#include "KeyRights.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"

namespace velmarp::documents {

DocButtons ApplyRightsLevel(const QString& level, DocButtons b) {
    if (!host::LevelMayWrite(level))
        return level.compare(QLatin1String("PRINT"), Qt::CaseInsensitive) == 0 ? DocButtons{false, true, false}
                                                                              : DocButtons{};
    // Rights only take away: a button the document had disabled stays disabled at every level.
    if (!host::LevelMayDelete(level)) b.elimina = false;
    return b;
}

void DocNavigation::load(db::Connection& connection, int esercizio, const QString& tipoDoc, const QString& serieDoc) {
    numbers_.clear();
    current_ = -1;
    seriesKey_ = serieDoc;
    connection.forEachRow(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = ? AND TipoDoc = ? "
                                         "AND SerieDoc = ? ORDER BY NumDoc, Numero"),
                          {Value(esercizio), Value(tipoDoc), Value(serieDoc)}, [&](const db::RowView& r) {
        // Returning true asks for the next row.
        numbers_.push_back(r.value(0).toInt());
        return true;
    });
    if (!numbers_.empty()) current_ = 0;
}

long long DocNavigation::move(int direction) {
    if (numbers_.empty()) return -1;
    const int last = int(numbers_.size()) - 1;
    switch (direction) {
    case First: current_ = 0; break;
    // The index is held within 0 and last: with three numbers, Next at index 2 stays at 2.
    case Previous: current_ = std::max(0, current_ - 1); break;
    case Next: current_ = std::min(last, current_ + 1); break;
    default: current_ = last; break;
    }
    return numbers_[size_t(current_)];
}

void DocNavigation::position(long long numDoc) {
    const auto it = std::find(numbers_.begin(), numbers_.end(), numDoc);
    // A number not in the list leaves the position unchanged.
    if (it != numbers_.end()) current_ = int(it - numbers_.begin());
}

ProposedNumbers PeekNewDocNumbers(const DocumentContext& context, int esercizio, const QString& tipoDocNum,
                                  const QString& serieDoc) {
    ProposedNumbers n;
    n.registration = RecuperoNuovoNumeroRegistrazione(context, CounterMode::Peek, esercizio, CounterRegistration);
    n.document = RecuperoNuovoNumeroDocumento(context, CounterMode::Peek, esercizio, tipoDocNum, serieDoc);
    return n;
}

}  // namespace velmarp::documents
