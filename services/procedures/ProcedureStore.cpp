/*
 * Maps generation procedures between their database rows and the structs the editor works with. A
 * procedure is one Tabelle row whose Memo1 packs the source types, plus TipiDocExt rows tied to it
 * by CodSub, the procedure number as text. Reads pick columns by position, so a SELECT list and
 * the struct initialiser under it must change together, and the parameter lists of the writes
 * follow their SQL in the same way. The stamp helpers fix the order User, Time, Mode, with Mode 1
 * for a changed row and 2 for an added one.
 */
#include "procedures/ProcedureStore.h"

#include <algorithm>

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "db/TypedValue.h"
#include "procedures/GenerationProcedures.h"

namespace velmarp::services {

namespace {

const QString kSaveOverridesTitle = QStringLiteral("Salvataggio variazione dei parametri di generazione documento");
const QString kSaveProcedureTitle = QStringLiteral("Salvataggio parametri procedura");
const QString kDeleteProcedureTitle = QStringLiteral("Eliminazione procedura di generazione");

QString stampColumns(const db::Dialect& d) {
    return QStringLiteral("%1, %2, %3")
        .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
             d.identifier(QStringLiteral("Mode")));
}

QString stampAssignments(const db::Dialect& d) {
    return QStringLiteral("%1 = ?, %2 = ?, %3 = ?")
        .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
             d.identifier(QStringLiteral("Mode")));
}

// Procedure codes are numbers stored as text: the next free one.
int nextProcedureCode(db::Connection& c) {
    // Cod sorts as text, where "9" comes after "10", so the numeric maximum is taken over the rows
    // instead of trusting the last one. Codes that are not numbers are skipped; 1, 9 and 10 give
    // 11, and no rows give 1.
    int highest = 0;
    c.forEachRow(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = ? ORDER BY Cod"), {Value(ProcedureCategory)},
                 [&](const db::RowView& r) {
                     bool ok = false;
                     const int code = db::TextOf(r.value(0)).trimmed().toInt(&ok);
                     if (ok) highest = std::max(highest, code);
                     return true;
                 });
    return highest + 1;
}

// Each type is followed by a bar, so NOTA and FATT become "NOTA|FATT|". A services procedure
// stores an empty memo even when the struct still holds types.
QString memoOf(const GenerationProcedure& p) {
    if (p.billsServices) return QString();
    QString memo;
    for (const QString& type : p.sourceTypes) memo += type + QLatin1Char('|');
    return memo;
}

// Memo1 taken token by token at "|", stopping at the first empty one.
QStringList typesOfMemo(const QString& memo) {
    QStringList types;
    // The closing bar of "NOTA|FATT|" yields a last empty token, which ends the loop with two
    // types; in "NOTA||FATT" the gap would end it after NOTA.
    for (const QString& token : memo.split(QLatin1Char('|'))) {
        if (token.isEmpty()) break;
        types << token;
    }
    return types;
}

// The nine values stand in the column order str10a to Flags that both statements of
// SaveTypeOverrides use. Text is cut to the length in the column's name, so a longer code is
// stored shortened.
std::vector<Value> overrideValues(const ProcedureTypeOptions& o) {
    return {Value(o.newDocTipo.left(10)), Value(o.newDocCau.left(10)), Value(o.newDocSerie.left(10)),
            Value(o.movMagCau.left(10)),  Value(o.newDocDes.left(255)), Value(o.richiediEvasione),
            Value(o.regIvaTipo.left(1)),  Value(o.regIvaSerie.left(1)), Value(o.flags)};
}

}  // namespace

std::optional<GenerationProcedure> LoadGenerationProcedure(db::Connection& c, int code) {
    std::optional<GenerationProcedure> found;
    c.forEachRow(QStringLiteral("SELECT %1, Memo1, flg1 FROM Tabelle WHERE Cat = ? AND Cod = ? ORDER BY Cod")
                     .arg(c.dialect().identifier(QStringLiteral("Desc"))),
                 {Value(ProcedureCategory), Value(QString::number(code))}, [&](const db::RowView& r) {
                     // The columns come as Desc, Memo1, flg1 whereas the struct wants the flag
                     // before the types, hence value(2) ahead of value(1).
                     found = GenerationProcedure{code, db::TextOf(r.value(0)), db::BooleanOf(r.value(2)),
                                                 typesOfMemo(db::TextOf(r.value(1)))};
                     return false;
                 });
    return found;
}

std::optional<ProcedureTypeOptions> ReadTypeOverrides(db::Connection& c, int code, const QString& type) {
    std::optional<ProcedureTypeOptions> found;
    // Codice holds the source type or "@SERV@", Tipo the fixed 'DX' and CodSub the procedure
    // number, so one type can have a separate row under each procedure.
    c.forEachRow(QStringLiteral("SELECT str10a, str10b, str10c, str10d, str255, flg1, str1a, str1b, Flags "
                                "FROM TipiDocExt WHERE Codice = ? AND Tipo = ? AND CodSub = ? ORDER BY Codice"),
                 {Value(type), Value(ProcedureCategory), Value(QString::number(code))}, [&](const db::RowView& r) {
                     found = ProcedureTypeOptions{db::TextOf(r.value(0)), db::TextOf(r.value(1)),
                                                  db::TextOf(r.value(2)), db::TextOf(r.value(3)),
                                                  db::TextOf(r.value(4)), db::BooleanOf(r.value(5)),
                                                  db::TextOf(r.value(6)), db::TextOf(r.value(7)),
                                                  int(db::IntegerOf(r.value(8)))};
                     return false;
                 });
    return found;
}

std::optional<ProcedureTypeOptions> ReadTypeDefaults(db::Connection& c, const QString& type) {
    std::optional<ProcedureTypeOptions> found;
    // The second TipiDoc row, g, is the type that gets generated: its Protocollo and Serie become
    // the VAT register fields. The LEFT JOIN keeps a type that generates nothing, with g's columns
    // null.
    c.forEachRow(QStringLiteral("SELECT t.NewDocTipo, t.NewDocCau, t.NewDocSerie, t.MovMagCau, t.NewDocDes, "
                                "t.RichiediEvasione, g.Protocollo, g.Serie FROM TipiDoc t "
                                "LEFT JOIN TipiDoc g ON g.Codice = t.NewDocTipo WHERE t.Codice = ? ORDER BY t.Codice"),
                 {Value(type)}, [&](const db::RowView& r) {
                     found = ProcedureTypeOptions{db::TextOf(r.value(0)), db::TextOf(r.value(1)),
                                                  db::TextOf(r.value(2)), db::TextOf(r.value(3)),
                                                  db::TextOf(r.value(4)), db::BooleanOf(r.value(5)),
                                                  db::TextOf(r.value(6)), db::TextOf(r.value(7)), 0};
                     return false;
                 });
    return found;
}

std::optional<ProcedureTypeOptions> ReadTypeOptions(db::Connection& c, int code, const QString& type) {
    // A stored row replaces the defaults whole: a field left blank in it stays blank and is not
    // filled from TipiDoc.
    if (auto stored = ReadTypeOverrides(c, code, type)) return stored;
    return ReadTypeDefaults(c, type);
}

bool SaveTypeOverrides(db::Connection& c, const QString& userName, int code, const QString& type,
                       const ProcedureTypeOptions& options) {
    const db::Dialect& d = c.dialect();
    return db::RunOperation(c, kSaveOverridesTitle, [&] {
        std::vector<Value> values = overrideValues(options);
        values.insert(values.end(), {Value(userName.left(20)), Value(Now())});
        // Update and insert share eleven values, nine settings plus user and time. The update adds
        // Mode 1 and the three key values after them; the insert puts the key first and Mode 2
        // last. Both end with fifteen parameters.
        std::vector<Value> changed = values;
        changed.insert(changed.end(), {Value(1), Value(type), Value(ProcedureCategory), Value(QString::number(code))});
        const int64_t updated = c.execute(
            QStringLiteral("UPDATE TipiDocExt SET str10a = ?, str10b = ?, str10c = ?, str10d = ?, str255 = ?, "
                           "flg1 = ?, str1a = ?, str1b = ?, Flags = ?, %1 WHERE Codice = ? AND Tipo = ? AND CodSub = ?")
                .arg(stampAssignments(d)),
            changed);
        if (updated > 0) return;
        std::vector<Value> added = {Value(type), Value(ProcedureCategory), Value(QString::number(code))};
        added.insert(added.end(), values.begin(), values.end());
        added.push_back(Value(2));
        c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c, str10d, "
                                 "str255, flg1, str1a, str1b, Flags, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?)")
                      .arg(stampColumns(d)),
                  added);
    });
}

bool RestoreTypeDefaults(db::Connection& c, int code, const QString& type) {
    return db::RunOperation(c, kSaveOverridesTitle, [&] {
        c.execute(QStringLiteral("DELETE FROM TipiDocExt WHERE Codice = ? AND Tipo = ? AND CodSub = ?"),
                  {Value(type), Value(ProcedureCategory), Value(QString::number(code))});
    });
}

int SaveGenerationProcedure(db::Connection& c, const QString& userName, const GenerationProcedure& p) {
    const db::Dialect& d = c.dialect();
    int saved = 0;
    const bool done = db::RunOperation(c, kSaveProcedureTitle, [&] {
        // Cleared inside the body, so a body that is run again does not keep a number from an
        // earlier pass.
        saved = 0;
        const QString desc = d.identifier(QStringLiteral("Desc"));
        const std::vector<Value> fields = {Value(p.name.left(255)), Value(memoOf(p)), Value(p.billsServices),
                                           Value(userName.left(20)), Value(Now())};
        auto insert = [&](int code, int mode) {
            std::vector<Value> values = {Value(ProcedureCategory), Value(QString::number(code))};
            values.insert(values.end(), fields.begin(), fields.end());
            values.push_back(Value(mode));
            c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, Memo1, flg1, %2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(desc, stampColumns(d)),
                      values);
        };
        if (p.code > 0) {
            std::vector<Value> values = fields;
            values.insert(values.end(), {Value(1), Value(ProcedureCategory), Value(QString::number(p.code))});
            const int64_t updated =
                c.execute(QStringLiteral("UPDATE Tabelle SET %1 = ?, Memo1 = ?, flg1 = ?, %2 WHERE Cat = ? AND Cod = ?")
                              .arg(desc, stampAssignments(d)),
                          values);
            if (updated == 0) insert(p.code, 2);  // deleted meanwhile: written again whole
            saved = p.code;
            return;
        }
        // A number another workstation takes between the reading and the
        // writing is refused by the key: the savepoint goes back and the next is tried.
        int code = nextProcedureCode(c);
        for (;;) {
            try {
                db::Transaction attempt = c.transaction();
                insert(code, 2);
                attempt.commit();
                break;
            } catch (const db::DbError& e) {
                if (e.number() != db::ErrDuplicateKey) throw;
                // Taking the larger value keeps the loop moving even when the new reading does not
                // show the other workstation's row yet: if 7 is refused and still reads as free, 8
                // is tried.
                code = std::max(code + 1, nextProcedureCode(c));
            }
        }
        // Numbers can be handed out again, since deleting the highest procedure frees its code,
        // and the new procedure must not inherit settings stored under that number.
        c.execute(QStringLiteral("DELETE FROM TipiDocExt WHERE Tipo = ? AND CodSub = ?"),
                  {Value(ProcedureCategory), Value(QString::number(code))});
        saved = code;
    });
    // saved may already hold a code when the commit fails, so it counts only together with done.
    return done ? saved : 0;
}

bool DeleteGenerationProcedure(db::Connection& c, int code) {
    return db::RunOperation(c, kDeleteProcedureTitle, [&] {
        c.execute(QStringLiteral("DELETE FROM Tabelle WHERE Cat = ? AND Cod = ?"),
                  {Value(ProcedureCategory), Value(QString::number(code))});
        c.execute(QStringLiteral("DELETE FROM TipiDocExt WHERE Tipo = ? AND CodSub = ?"),
                  {Value(ProcedureCategory), Value(QString::number(code))});
    });
}

}  // namespace velmarp::services
