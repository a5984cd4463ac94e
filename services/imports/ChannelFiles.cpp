/*
 * Recognises and reads channel files as byte columns, and takes identifiers from file names.
 * ReadChannelFile lets the first line choose the format, then collects one code per matching
 * record from the second line on; a damaged line or a bad code empties the list and sets the
 * error, so a file counts whole or not at all. IsChannelIdentifier is the one test for codes from
 * records and from names.
 */
#include "imports/ChannelFiles.h"

#include "imports/ByteLineReader.h"

namespace velmarp::services {

namespace {

// Columns counted from 1, as the record layouts give them.
QByteArray columns(const QByteArray& line, int from, int to) { return line.mid(from - 1, to - from + 1); }

// A line too short for these columns yields a shorter or empty piece, so it compares unequal and
// is passed over, not refused.
bool isCur15Record(const QByteArray& line) {
    return columns(line, 28, 32) == "CUR15" && columns(line, 18, 18) == "R";
}

}  // namespace

const std::vector<ChannelKindInfo>& ChannelKinds() {
    static const std::vector<ChannelKindInfo> kinds = {
        {ChannelKind::Spesometro, QStringLiteral("NSP: Spesometro"), QStringLiteral("*.NSP"),
         QStringLiteral("SPESOMETRO"), QStringLiteral("SPESOMETRO"), QStringLiteral("Cod. servizio x spesometro")},
        {ChannelKind::Cur15, QStringLiteral("CUR15: Certificazione Unica"), QStringLiteral("*.dcm"),
         QStringLiteral("CUR15"), QStringLiteral("CUR15"), QStringLiteral("Cod. servizio x c.u.")},
        {ChannelKind::DatiFatture, QStringLiteral("DF: Dati Fatture"), QStringLiteral("IT*_DF_*.xml"),
         QStringLiteral("DATIFATTURE"), QStringLiteral("DF"), QStringLiteral("Cod. servizio x Dati Fatture")},
        {ChannelKind::LiqIva, QStringLiteral("LI: Liquidazione IVA"), QStringLiteral("IT*_LI_*.xml"),
         QStringLiteral("LIQIVA"), QStringLiteral("LI"), QStringLiteral("Cod. servizio x Liq. IVA")},
    };
    return kinds;
}

const ChannelKindInfo& ChannelKindOf(ChannelKind kind) {
    for (const ChannelKindInfo& info : ChannelKinds())
        if (info.kind == kind) return info;
    // A kind without an entry gets the first one, Spesometro.
    return ChannelKinds().front();
}

ChannelFormat RecogniseFirstLine(const QByteArray& line) {
    if (columns(line, 1, 1) == "A" && columns(line, 16, 18) == "NSP") return ChannelFormat::Nsp;
    if (columns(line, 28, 32) == "CUR15") return ChannelFormat::Cur15;
    return ChannelFormat::Unknown;
}

bool IsChannelIdentifier(const QString& code) {
    if (code.isEmpty()) return false;
    // The limit of 127 is needed because isLetterOrNumber also accepts accented and other
    // non-ASCII letters.
    for (QChar ch : code)
        if (ch.unicode() > 127 || !ch.isLetterOrNumber()) return false;
    return true;
}

ChannelFileContent ReadChannelFile(QIODevice& device) {
    ChannelFileContent content;
    ByteLineReader reader(device);
    QByteArray line;
    const auto refuse = [&](const QString& text) {
        content.codes.clear();
        content.error = text;
        return content;
    };
    if (!reader.next(line)) {
        if (!reader.error().isEmpty()) return refuse(reader.error());
        return content;  // empty: not recognised
    }
    content.format = RecogniseFirstLine(line);
    // No error is set here, so the caller can tell an unrecognised file from a damaged one; the
    // lines after the first are not read.
    if (content.format == ChannelFormat::Unknown) return content;
    // The code fills 16 columns: 2 to 17 in an NSP record, which needs at least 17 bytes, and 39
    // to 54 in a CUR15 one, which needs 54.
    const int from = content.format == ChannelFormat::Nsp ? 2 : 39;
    while (reader.next(line)) {
        const bool record = content.format == ChannelFormat::Nsp ? columns(line, 1, 1) == "B" : isCur15Record(line);
        if (!record) continue;
        if (line.size() < from + 15) return refuse(LineErrorText(reader.lineNumber(), QStringLiteral("record troncato")));
        const QString code = QString::fromLatin1(columns(line, from, from + 15)).trimmed();
        if (!IsChannelIdentifier(code))
            return refuse(LineErrorText(reader.lineNumber(), QStringLiteral("codice fiscale non valido")));
        content.codes.push_back(code);
    }
    if (!reader.error().isEmpty()) return refuse(reader.error());
    return content;
}

std::optional<QString> IdentifierFromFileName(const QString& fileName, ChannelKind kind) {
    const QString marker = kind == ChannelKind::DatiFatture ? QStringLiteral("_DF_") : QStringLiteral("_LI_");
    if (kind != ChannelKind::DatiFatture && kind != ChannelKind::LiqIva) return std::nullopt;
    if (!fileName.startsWith(QLatin1String("IT"), Qt::CaseInsensitive) ||
        !fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return std::nullopt;
    // In ITABC123_DF_1.xml the marker is at 8, so the 6 characters from position 2 give ABC123; in
    // IT_DF_1.xml it is at 2 and the empty identifier is refused below.
    const qsizetype at = fileName.indexOf(marker, 2, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    const QString id = fileName.mid(2, at - 2).trimmed();
    if (!IsChannelIdentifier(id)) return std::nullopt;
    return id;
}

}  // namespace velmarp::services
