// Tax-agency channel files: recognition of the first line, the records read,
// the names of DF and LI files, and damaged files refused whole.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <random>

#include "imports/ByteLineReader.h"
#include "imports/ChannelFiles.h"
#include "support/TestPaths.h"

namespace velmarp::services {
namespace {

// Both codes are exactly 16 characters, so the padding in nspRecord and cuRecord adds nothing to
// them; shorter values get trailing spaces.
const QString kCf1 = QStringLiteral("RSSMRA80A01H501U");
const QString kCf2 = QStringLiteral("BNCLRA85M41F205X");

// The A is followed by 14 digits, which puts NSP at offset 15 from zero, where RecogniseFirstLine
// expects it.
QByteArray nspHeader() { return "A00000000000001NSP" + QByteArray(20, ' '); }
// The code fills offsets 1 to 16. leftJustified pads but does not cut, so a code over 16
// characters would push the rest of the record to the right.
QByteArray nspRecord(const QString& cf) { return "B" + cf.toLatin1().leftJustified(16, ' ') + QByteArray(30, ' '); }
// One letter and 26 spaces put CUR15 at offset 27. One space fewer and the file would no longer be
// recognised.
QByteArray cuHeader() { return "A" + QByteArray(26, ' ') + "CUR15" + QByteArray(20, ' '); }
// The layout is 17 filler bytes, the R at offset 17, CUR15 at 27 as in the header, and the code at
// 38 to 53. Changing one filler length moves every field after it.
QByteArray cuRecord(const QString& cf) {
    return QByteArray(17, 'X') + "R" + QByteArray(9, ' ') + "CUR15" + QByteArray(6, ' ') +
           cf.toLatin1().leftJustified(16, ' ') + QByteArray(10, ' ');
}

// QBuffer needs a non-const array and keeps only a pointer to it, so the copy is declared first
// and outlives the buffer.
ChannelFileContent read(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadChannelFile(buffer);
}

ChannelFileContent readFixture(const QString& name) {
    QFile file(test::FixturesDir() + "/channel/" + name);
    // ASSERT_TRUE cannot be used here because it returns without a value; a failed open is
    // reported and the read still goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return ReadChannelFile(file);
}

// NSP needs an A in front and capitals at offset 15, while CUR15 at offset 27 is accepted after
// plain spaces. The line carrying both marks, 1 + 14 + 3 + 9 = 27 bytes before CUR15, pins down
// that NSP wins.
TEST(ChannelFirstLine, DecidesTheReaderByItsColumns) {
    const struct {
        QByteArray line;
        ChannelFormat format;
    } cases[] = {
        {"A" + QByteArray(14, '9') + "NSP", ChannelFormat::Nsp},
        {"A" + QByteArray(14, '9') + "nsp", ChannelFormat::Unknown},
        {"B" + QByteArray(14, '9') + "NSP", ChannelFormat::Unknown},
        {QByteArray(27, ' ') + "CUR15", ChannelFormat::Cur15},
        {QByteArray(26, ' ') + "CUR15", ChannelFormat::Unknown},  // column 27
        {QByteArray(27, ' ') + "CUR1", ChannelFormat::Unknown},
        {"A" + QByteArray(14, '9') + "NSP" + QByteArray(9, ' ') + "CUR15", ChannelFormat::Nsp},
        {"", ChannelFormat::Unknown},
    };
    for (const auto& k : cases) EXPECT_EQ(RecogniseFirstLine(k.line), k.format) << k.line.toStdString();
}

TEST(ChannelRecords, NspAndCur15RecordsGiveTheirFiscalCodes) {
    const ChannelFileContent nsp = read(nspHeader() + "\r\n" + nspRecord(kCf1) + "\r\nC other\r\n" +
                                        nspRecord(QStringLiteral("01234567890")) + "\r\nZ\r\n");
    EXPECT_EQ(nsp.format, ChannelFormat::Nsp);
    // The 11-digit number was padded with five spaces in the record and must come back trimmed.
    // The C and Z lines are passed over without an error.
    EXPECT_EQ(nsp.codes, (std::vector<QString>{kCf1, QStringLiteral("01234567890")}));
    EXPECT_TRUE(nsp.error.isEmpty());

    // A ".dcm" whose first line is an NSP header is read as NSP; a CUR15 line
    // other than "R" is not a record.
    const ChannelFileContent cu = read(cuHeader() + "\n" + cuRecord(kCf1) + "\n" + QByteArray(17, 'X') + "H" +
                                       QByteArray(9, ' ') + "CUR15\n" + cuRecord(kCf2) + "\n\n");
    EXPECT_EQ(cu.format, ChannelFormat::Cur15);
    EXPECT_EQ(cu.codes, (std::vector<QString>{kCf1, kCf2}));

    // A byte-order mark before the header and a last line without its end.
    const ChannelFileContent bom = read("\xEF\xBB\xBF" + nspHeader() + "\n" + nspRecord(kCf2));
    // The mark is three bytes long; if it were counted, NSP would sit at offset 18 and the header
    // would not be recognised.
    EXPECT_EQ(bom.format, ChannelFormat::Nsp);
    EXPECT_EQ(bom.codes, std::vector<QString>{kCf2});
}

TEST(ChannelFileNames, DfAndLiIdentifiersInAnyCase) {
    const struct {
        const char* name;
        ChannelKind kind;
        const char* id;  // nullptr: not of the kind
    } cases[] = {
        {"IT01234567890_DF_0001.xml", ChannelKind::DatiFatture, "01234567890"},
        {"it01234567890_df_0002.XML", ChannelKind::DatiFatture, "01234567890"},
        {"IT RSSMRA80A01H501U _LI_2024.xml", ChannelKind::LiqIva, "RSSMRA80A01H501U"},
        {"IT01234567890_LI_2024.xml", ChannelKind::DatiFatture, nullptr},
        {"IT_DF_0001.xml", ChannelKind::DatiFatture, nullptr},
        {"IT0123-4567_DF_1.xml", ChannelKind::DatiFatture, nullptr},
        {"XX01234567890_DF_1.xml", ChannelKind::DatiFatture, nullptr},
        {"IT01234567890_DF_1.txt", ChannelKind::DatiFatture, nullptr},
    };
    for (const auto& k : cases) {
        // The kind is part of the match: an LI name asked for as DatiFatture gives no identifier,
        // even though its number is well formed. Spaces around the identifier are dropped.
        const auto id = IdentifierFromFileName(QString::fromLatin1(k.name), k.kind);
        // value_or turns a missing identifier into a failed comparison that prints the file name.
        if (k.id) EXPECT_EQ(id.value_or(QString()), QString::fromLatin1(k.id)) << k.name;
        else EXPECT_FALSE(id) << k.name;
    }
}

TEST(ChannelDamagedFiles, RefusedWholeWithTheLineNamed) {
    const QByteArray longLine(1024 * 1024, 'B');
    const struct {
        const char* what;
        // Bytes holding NUL need an explicit length, as a plain char pointer stops at the first
        // one; hence the 6 in the UTF-16 case. Its literal is split so that the A is not taken as
        // a further hex digit of the escape before it.
        QByteArray bytes;
        const char* error;  // empty: read
    } cases[] = {
        {"NSP record cut short", nspHeader() + "\n" + nspRecord(kCf1) + "\nB" + kCf1.left(9).toLatin1() + "\n",
         "Riga 3 non valida: record troncato"},
        {"CUR15 record cut short", cuHeader() + "\n" + cuRecord(kCf1).left(45) + "\n", "Riga 2 non valida: record troncato"},
        {"empty fiscal code", cuHeader() + "\n" + cuRecord(QString()) + "\n",
         "Riga 2 non valida: codice fiscale non valido"},
        {"fiscal code with a symbol", nspHeader() + "\nB" + QByteArray("RSS*RA80A01H501U") + "\n",
         "Riga 2 non valida: codice fiscale non valido"},
        {"NUL byte", nspHeader() + "\n" + nspRecord(kCf1) + "\nB" + QByteArray(1, '\0') + "X\n",
         "Riga 3 non valida: carattere nullo"},
        {"CR alone ends the lines", nspHeader() + "\r" + nspRecord(kCf1) + "\r",
         "Riga 1 non valida: fine riga non riconosciuta"},
        {"1 MB line", nspHeader() + "\n" + nspRecord(kCf1) + "\n" + longLine + "\n", "Riga 3 non valida: riga troppo lunga"},
        {"1 MB first line", longLine, "Riga 1 non valida: riga troppo lunga"},
        {"UTF-16", QByteArray("\xFF\xFE" "A\0B\0", 6), "Riga 1 non valida: carattere nullo"},
        {"empty file", QByteArray(), ""},
        {"header only", nspHeader() + "\r\n", ""},
        {"line of exactly 64 KiB", nspHeader() + "\n" + QByteArray(MaxLineBytes, 'Z') + "\r\n", ""},
    };
    for (const auto& k : cases) {
        const ChannelFileContent content = read(k.bytes);
        EXPECT_EQ(content.error, QString::fromLatin1(k.error)) << k.what;
        if (*k.error) {
            EXPECT_TRUE(content.codes.empty()) << k.what;
        }
    }
}

// Every fixture, and every good one mutated with a fixed seed, is read or
// refused with a message naming a line; a refused file gives no code.
TEST(ChannelDamagedFiles, FixturesAndMutationsNeverCrashNorHalfRead) {
    QStringList files;
    for (const char* folder : {"good", "bad"})
        for (const QString& name : QDir(test::FixturesDir() + "/channel/" + folder).entryList(QDir::Files))
            files << QString::fromLatin1(folder) + "/" + name;
    // With no fixtures found, both loops below would pass without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const ChannelFileContent content = readFixture(name);
        if (name.startsWith(QLatin1String("bad/"))) {
            // Refused, or (binary data) not even recognised by its first line.
            EXPECT_TRUE(content.error.startsWith(QLatin1String("Riga ")) || content.format == ChannelFormat::Unknown)
                << name.toStdString();
            EXPECT_TRUE(content.codes.empty()) << name.toStdString();
        } else {
            EXPECT_TRUE(content.error.isEmpty()) << name.toStdString();
        }
    }
    // One generator serves all the good files in turn, so adding or removing a fixture changes the
    // edits made to those after it. Plain remainders are used because the standard distributions
    // may give other values on another library.
    std::mt19937 random(20261214);
    for (const QString& name : files) {
        if (!name.startsWith(QLatin1String("good/"))) continue;
        QFile file(test::FixturesDir() + "/channel/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        // An empty file has no position to edit, and the remainder by its size would divide by
        // zero.
        if (original.isEmpty()) continue;
        for (int round = 0; round < 200; ++round) {
            // Each round starts again from the intact file, so damage never exceeds the one to
            // four edits of that round.
            QByteArray bytes = original;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const int at = int(random() % bytes.size());
                switch (random() % 4) {
                case 0: bytes[at] = char(random() % 256); break;
                // Position 0 empties the array, which is why the size is checked after each edit.
                case 1: bytes.truncate(at); break;
                case 2: bytes.insert(at, char(random() % 256)); break;
                // A removal reaching past the end is cut to the bytes that are left.
                default: bytes.remove(at, 1 + int(random() % 8)); break;
                }
                // This leaves the loop of edits, not just the switch: the next position would be
                // taken modulo zero. The empty array is still read below.
                if (bytes.isEmpty()) break;
            }
            const ChannelFileContent content = read(bytes);
            // An edit may fall on filler or leave a valid file, so a refusal is not required, only
            // well formed when it comes.
            if (!content.error.isEmpty()) {
                EXPECT_TRUE(content.error.startsWith(QLatin1String("Riga "))) << name.toStdString();
                EXPECT_TRUE(content.codes.empty());
            }
            // A changed byte may turn one code into another that is still accepted, so the shape
            // of the code is checked and not its value.
            for (const QString& code : content.codes) EXPECT_TRUE(IsChannelIdentifier(code)) << code.toStdString();
        }
    }
}

}  // namespace
}  // namespace velmarp::services
