#pragma once
// The editor's small rules apart from its window: the buttons a rights level
// leaves enabled, the navigation list over a series' document numbers, and
// the numbers proposed for a new document.

#include <QString>
#include <vector>

#include "records/DocumentContext.h"

namespace velmarp::documents {

struct DocButtons {
    bool conferma = false;
    bool stampa = false;
    bool elimina = false;
};

// Applies the rights level (upper case; empty when the profile has no row)
// to the states the document set: below PRINT (NONE, VIEW or a value that
// is no level) all three are disabled, PRINT leaves only Stampa, EDIT never
// enables Elimina, FULL, DELETE and the empty level change nothing.
DocButtons ApplyRightsLevel(const QString& level, DocButtons buttons);

// The document numbers (NumDoc) of a fiscal year, type and series in
// ascending order, as a snapshot; the move buttons walk it.
class DocNavigation {
public:
    enum Move { First = 0, Previous = 1, Next = 2, Last = 3 };

    void load(db::Connection& connection, int esercizio, const QString& tipoDoc, const QString& serieDoc);
    // The series the list was read for; "@" (no series has it) before the first reading.
    const QString& seriesKey() const { return seriesKey_; }
    void forget() { seriesKey_ = QStringLiteral("@"); numbers_.clear(); current_ = -1; }
    bool isEmpty() const { return numbers_.empty(); }
    // The number reached; -1 on an empty list. Previous at the first and next
    // at the last entry stay where they are.
    long long move(int direction);
    // Positions the list on a number (when it holds it).
    void position(long long numDoc);

private:
    QString seriesKey_ = QStringLiteral("@");
    std::vector<long long> numbers_;
    int current_ = -1;
};

struct ProposedNumbers {
    long long registration = -1;  // the 'MVMG' counter of the fiscal year
    long long document = -1;      // the numbering of the type, year and series
};

// Peeks at the counters (nothing is reserved); -1 where no number could be read.
ProposedNumbers PeekNewDocNumbers(const DocumentContext& context, int esercizio, const QString& tipoDocNum,
                                  const QString& serieDoc);

}  // namespace velmarp::documents
