#pragma once
// The tax-agency channel files read for billing: the kinds offered, how the
// first line tells an NSP file from a CUR15 one, the records that carry a
// fiscal code, and the identifier in the name of a DF or LI file.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>
#include <vector>

namespace velmarp::services {

enum class ChannelKind { Spesometro, Cur15, DatiFatture, LiqIva };

struct ChannelKindInfo {
    ChannelKind kind;
    QString listEntry;    // "NSP: Spesometro"
    QString pattern;      // files searched in the folder
    QString rowKind;      // `TipoFile` of its rows
    QString serviceCode;  // `Cod` of its `Tabelle` ENTR row
    QString serviceCodeDescription;
};

// In the order of the window's kind list.
const std::vector<ChannelKindInfo>& ChannelKinds();
const ChannelKindInfo& ChannelKindOf(ChannelKind kind);

enum class ChannelFormat { Unknown, Nsp, Cur15 };

// The reader a first line asks for, whatever kind was chosen.
ChannelFormat RecogniseFirstLine(const QByteArray& line);

struct ChannelFileContent {
    ChannelFormat format = ChannelFormat::Unknown;
    // One per record, in file order (a CUR15 code repeats once per record).
    std::vector<QString> codes;
    // Not empty when the file is damaged: it names the line, and `codes` is
    // empty, as nothing of such a file may be used.
    QString error;
};

// Reads an NSP or CUR15 file whole.
ChannelFileContent ReadChannelFile(QIODevice& device);

// The identifier of a DF or LI file name ("IT" + identifier + "_DF_" ...
// ".xml", any case); nothing when the name is not of the kind or the
// identifier is empty or not made of letters and digits.
std::optional<QString> IdentifierFromFileName(const QString& fileName, ChannelKind kind);

// A fiscal code or identifier is letters and digits, not empty.
bool IsChannelIdentifier(const QString& code);

}  // namespace velmarp::services
