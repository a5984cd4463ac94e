// A contact of the demonstration company made a client through its key
// ("archivi\rub2anag\C\<contact>"): whatever names the contact as the party
// of its documents (their recipient, their due dates) follows them to the
// new client, and nothing of another party moves.

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "db/Connection.h"
#include "support/ScriptedInputBox.h"

namespace velmarp::test {
namespace {

class ContactToClientKey : public ProgramSession {
protected:
    db::Connection& company() { return *app().cnn; }
    QStringList rows(const QString& sql) {
        QStringList out;
        company().forEachRow(sql, {}, [&](const db::RowView& r) {
            QStringList cells;
            for (int i = 0; i < r.fieldCount(); ++i) cells << r.value(i).toText();
            out << cells.join('|');
            return true;
        });
        return out;
    }
};

TEST_P(ContactToClientKey, TheDocumentsRecipientAndDueDatesFollowThem) {
    login();
    db::Connection& c = company();
    const int year = app().context().Esercizio;
    // Two notes of contact 000001 (its own address as recipient), one of contact 000002;
    // client 000001 is another party that shares the code.
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, Stato, TipoControparte, Contropartita, "
              "CodDest, NrDest) VALUES (?, 990201, 'PROF', 990201, 0, 'X', '000001', '000001', 0), "
              "(?, 990202, 'PROF', 990202, 0, 'X', '000001', '000001', 0), "
              "(?, 990203, 'PROF', 990203, 0, 'X', '000002', '000002', 0)",
              {Value(year), Value(year), Value(year)});
    c.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag) VALUES (?, 990201, 990201, 'X', "
              "'000001'), (?, 990202, 990202, 'X', '000001'), (?, 990203, 990203, 'X', '000002')",
              {Value(year), Value(year), Value(year)});
    c.execute("INSERT INTO ServiziPag (TipoAnag, CodAnag, RifEsercizio, RifNumReg) VALUES ('X', '000001', ?, 990201)",
              {Value(year)});

    ScriptedInputBox boxes;
    boxes.answer(QStringLiteral("000777"));
    prompter_.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("archivi\\rub2anag\\C\\000001")));
    EXPECT_EQ(prompter_.shown.last(), "Il contatto è stato trasformato correttamente nel cliente con cod. 000777");

    EXPECT_EQ(rows("SELECT Numero, TipoControparte, Contropartita, CodDest FROM MovMagTestata WHERE Numero IN "
                   "(990201, 990202, 990203) ORDER BY Numero"),
              (QStringList{"990201|C|000777|000777", "990202|C|000777|000777", "990203|X|000002|000002"}));
    EXPECT_EQ(rows("SELECT NumRegMag, Tipo, CodAnag FROM Scadenze WHERE NumRegMag IN (990201, 990202, 990203) "
                   "ORDER BY NumRegMag"),
              (QStringList{"990201|C|000777", "990202|C|000777", "990203|X|000002"}));
    EXPECT_EQ(rows("SELECT TipoAnag, CodAnag FROM ServiziPag WHERE RifNumReg = 990201"), QStringList{"C|000777"});
}

VELMARP_ON_BOTH_ENGINES(ContactToClientKey);

}  // namespace
}  // namespace velmarp::test
