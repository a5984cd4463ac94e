// The print and statistics windows reached by their menu keys on the
// demonstration company: F8 on a client, supplier or service field opens the
// list every other window opens (no blocked or cancelled party, the office's
// own services query); the registry print alone chooses its range among
// every party, since it prints them by state.

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldTableForm.h"

namespace velmarp::test {
namespace {

class PrintWindowLists : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        db::Connection& c = *app().cnn;
        c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc) VALUES ('BLOCC', -1, 'BLOCCATO SRL'), "
                  "('ANNUL', -2, 'ANNULLATO SRL')");
        c.execute("INSERT INTO TbFornitori (cmfocodfor, Stato, cmforagsoc) VALUES ('FBLOC', -1, 'FORNITORE BLOCCATO')");
        c.execute("CREATE VIEW X1qry_brArticoli AS SELECT CodArt AS Codice, Descrizione FROM Articoli");
        session_->session().CodCustom = QStringLiteral("X1");
    }
    forms::FieldTableForm* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        forms::FieldTableForm* opened = nullptr;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<forms::FieldTableForm*>(sub->widget())) opened = form;
        return opened;
    }
    // F8 on the field: the list it opens, nothing chosen.
    forms::FieldList listOfF8(forms::FieldTableForm& form, const QString& field) {
        forms::FieldList opened;
        forms::SetFieldListOpener([&](QWidget*, const forms::FieldList& list, int, int) {
            opened = list;
            return false;
        });
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QCoreApplication::sendEvent(form.control(field), &f8);
        forms::SetFieldListOpener({});
        return opened;
    }
    // The codes the list shows, read as the list window reads its source.
    QStringList codes(const forms::FieldList& list) {
        const QString sql = list.source.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
                                ? list.source
                                : QStringLiteral("SELECT * FROM ") + list.source;
        db::Recordset rows = app().cnn->query(sql);
        QStringList out;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) out << rows.text(QStringLiteral("Codice"));
        return out;
    }
};

TEST_P(PrintWindowLists, F8ListsAsEveryWindowDoes) {
    const struct {
        const char* key;
        const char* field;
        int partyType;  // the statistics' party type chosen first, -1 none
        const char* title;
        const char* source;  // the office's own query, or empty for a party list
        bool everyParty;     // blocked and cancelled parties listed too
    } cases[] = {
        {"vendite\\docprt", "txt(8)", -1, "Clienti", "", false},
        {"vendite\\docprt", "txt(1)", -1, "Clienti", "", false},
        {"vendite\\docprt", "txt(15)", -1, "Servizi", "X1qry_brArticoli", false},
        {"vendite\\statistiche", "txt(4)", 0, "Clienti", "", false},
        {"vendite\\statistiche", "txt(5)", 1, "Fornitori", "", false},
        {"vendite\\statistiche", "txt(12)", 0, "Servizi", "X1qry_brArticoli", false},
        {"vendite\\statistiche", "txt(13)", 0, "Servizi", "X1qry_brArticoli", false},
        {"magazzino\\prtarticoli", "txt(0)", -1, "Servizi", "X1qry_brArticoli", false},
        {"magazzino\\prtarticoli", "txt(1)", -1, "Servizi", "X1qry_brArticoli", false},
        {"archivi\\stampaclienti", "txt(0)", -1, "Clienti", "", true},
        {"archivi\\stampafornitori", "txt(1)", -1, "Fornitori", "", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.key) + " " + k.field);
        forms::FieldTableForm* form = open(QString::fromLatin1(k.key));
        ASSERT_NE(form, nullptr);
        if (k.partyType >= 0) qobject_cast<QComboBox*>(form->control(QStringLiteral("cbo(0)")))->setCurrentIndex(k.partyType);
        const forms::FieldList list = listOfF8(*form, QString::fromLatin1(k.field));
        EXPECT_EQ(list.title, QString::fromLatin1(k.title));
        if (*k.source) {
            EXPECT_EQ(list.source, QString::fromLatin1(k.source));
        } else {
            const QStringList shown = codes(list);
            const bool clients = list.title == QLatin1String("Clienti");
            EXPECT_TRUE(shown.contains(QStringLiteral("000001")));
            for (const char* stopped : {"BLOCC", "ANNUL", "FBLOC"}) {
                const bool ofType = clients != (QLatin1String(stopped) == QLatin1String("FBLOC"));
                EXPECT_EQ(shown.contains(QString::fromLatin1(stopped)), k.everyParty && ofType) << stopped;
            }
        }
        form->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

VELMARP_ON_BOTH_ENGINES(PrintWindowLists);

}  // namespace
}  // namespace velmarp::test
