/*
 * Adds to TabCAP the postcodes of a text file that the table lacks. FillPostcodes loads the keys
 * already stored, then reads the file line by line, checks each with parseLine and inserts those
 * whose key is new. Existing rows are never changed, and the counts go back as a log line.
 */
#include "PostcodeStep.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#include "db/Recordset.h"
#include "db/TableInserter.h"
#include "files/FileSystem.h"

namespace velmarp::updater {

namespace {

const QString kFileName = QStringLiteral("cap.txt");
constexpr qsizetype kTownWidth = 60;

struct Postcode {
    QString cap;
    QString town;
    QString province;
};

// QChar's tests also accept digits and letters of other scripts, hence the ASCII bound. Empty text
// passes, so callers check the length as well.
bool allOf(const QString& text, bool (QChar::*test)() const) {
    return std::all_of(text.begin(), text.end(), [test](QChar c) { return c.unicode() < 128 && (c.*test)(); });
}

// "postcode;town;province": five digits, a town of at most 60 characters,
// two letters; nothing else on the line.
std::optional<Postcode> parseLine(const QString& line) {
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() != 3) return std::nullopt;
    Postcode p{fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed().toUpper()};
    if (p.cap.size() != 5 || !allOf(p.cap, &QChar::isDigit)) return std::nullopt;
    if (p.town.isEmpty() || p.town.size() > kTownWidth) return std::nullopt;
    if (p.province.size() != 2 || !allOf(p.province, &QChar::isLetter)) return std::nullopt;
    return p;
}

// "00100;Roma" and "00100;ROMA" share the key "00100;roma". The province is left out, so a line
// differing only there counts as already present.
QString keyOf(const QString& cap, const QString& town) { return cap + QLatin1Char(';') + town.toLower(); }

}  // namespace

QString PostcodeFileIn(const QString& programFolder) {
    return programFolder.isEmpty() ? QString() : FindFileCaseInsensitive(programFolder, kFileName);
}

QStringList FillPostcodes(db::Connection& c, const QString& file) {
    QFile in(file);
    // Without a readable file the step ends here with a log line, before the table is touched.
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        return {QStringLiteral("Elenco dei CAP (%1 nella cartella del programma) non presente: passo saltato")
                    .arg(kFileName)};
    QSet<QString> present;
    db::Recordset rows = c.query(QStringLiteral("SELECT CAP, Loc FROM TabCAP ORDER BY CAP, Loc"));
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        present.insert(keyOf(rows.text(QStringLiteral("CAP")), rows.text(QStringLiteral("Loc"))));
    db::TableInserter insert(c, QStringLiteral("TabCAP"),
                             {QStringLiteral("CAP"), QStringLiteral("Loc"), QStringLiteral("Prov")});
    int added = 0, malformed = 0;
    bool first = true;
    while (!in.atEnd()) {
        QByteArray bytes = in.readLine();
        if (first && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        first = false;
        // A new decoder for each line keeps one line's error from spoiling the next; being
        // stateless, it also reports a sequence cut off at the line's end.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(utf8(bytes)).trimmed();
        if (line.isEmpty()) continue;
        // hasError is meaningful only after the conversion above has run.
        const std::optional<Postcode> p = utf8.hasError() ? std::nullopt : parseLine(line);
        if (!p) {
            ++malformed;
            continue;
        }
        if (present.contains(keyOf(p->cap, p->town))) continue;
        // Remembering the key also catches a repeat later in the same file. Repeats count neither
        // as added nor as malformed.
        present.insert(keyOf(p->cap, p->town));
        insert.add({Value(p->cap), Value(p->town), Value(p->province)});
        ++added;
    }
    insert.flush();
    return {QStringLiteral("Elenco dei CAP %1: %2 righe aggiunte alla tabella dei CAP, %3 righe non valide scartate")
                .arg(file)
                .arg(added)
                .arg(malformed)};
}

}  // namespace velmarp::updater
