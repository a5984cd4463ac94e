#pragma once
// Shared data for the engine tests: a small list of movements of three
// clients for two workstations, and the template that prints it.

#include <QDir>
#include <QStringList>
#include <ostream>

#include "support/PdfText.h"
#include "support/TestPaths.h"
#include "engine/MemoryRowSource.h"
#include "engine/TemplateReader.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }

namespace velmarp::reports::test {

inline QString ReportFixture(const QString& name) {
    return QDir(::velmarp::test::FixturesDir()).filePath(QStringLiteral("reports/") + name);
}

using ::velmarp::test::PdfText;

// Movimenti(IDPC, Numero, Cliente, Importo, Sconto) and Clienti(Codice, Nome).
// Workstation "PC1" has `rowsPerClient` rows for each of clients A, B and C,
// numbered so that the source order is not the print order; "PC2" has one row.
inline MemoryRowSource MovementsSource(int rowsPerClient) {
    MemoryRowSource src;
    std::vector<std::vector<Value>> mov;
    int n = 0;
    for (const char* client : {"C", "A", "B"}) {
        for (int i = 0; i < rowsPerClient; ++i) {
            ++n;
            const int numero = 1000 - n;  // reverse of the insertion order
            mov.push_back({Value("PC1"), Value(numero), Value(client), Value(Money::fromInt(10 + i)),
                           Value(*Money::parse("0.50"))});
        }
    }
    mov.push_back({Value("PC2"), Value(1), Value("A"), Value(Money::fromInt(999)), Value(Money())});
    src.addTable("Movimenti", {"IDPC", "Numero", "Cliente", "Importo", "Sconto"}, std::move(mov));
    src.addTable("Clienti", {"Codice", "Nome"},
                 {{Value("A"), Value("Alfa srl")}, {Value("B"), Value("Beta \"la migliore\"")},
                  {Value("C"), Value("Gamma & figli")}});
    return src;
}

}  // namespace velmarp::reports::test
