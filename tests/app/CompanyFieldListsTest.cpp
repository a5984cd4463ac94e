// The list key (F8) on the coded fields of the company windows reached
// through their menu keys on the demonstration company (archivi\azienda,
// contab\parametri, tools\nuovo_esercizio): each opens its list under its
// title over rows that exist, the chosen row is written into the field (a
// VAT register into its type and series together) and a Tab moves on.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "company/frmAzienda.h"
#include "company/frmOptions.h"
#include "forms/ControlAddress.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldTableForm.h"
#include "support/EventWait.h"
#include "years/FrmNuovoEsercizio.h"

namespace velmarp::test {
namespace {

class CompanyFieldLists : public ProgramSession {
protected:
    forms::FieldTableForm* open(const char* key) {
        EXPECT_TRUE(dispatcher().RunCommand(QString::fromLatin1(key)));
        QApplication::processEvents();
        QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
        if (!active) return nullptr;
        if (auto* form = qobject_cast<forms::FieldTableForm*>(active->widget())) return form;
        return active->widget()->findChild<forms::FieldTableForm*>();
    }
};

struct Listed {
    const char* menuKey;
    const char* field;
    const char* title;
    const char* targets;  // the fields the choice fills, the field itself when empty
};

const Listed kLists[] = {
    {"archivi\\azienda", "txt(6)", "Nazioni", ""},
    {"archivi\\azienda", "txt(33)", "Banche", ""},
    {"contab\\parametri", "txt(0)", "Piano dei Conti", ""},
    {"contab\\parametri", "txt(12)", "Piano dei Conti", ""},
    {"contab\\parametri", "txt(30)", "Codici I.V.A.", ""},
    {"contab\\parametri", "txt(61)", "Valute", ""},
    {"contab\\parametri", "txt(36)", "Causali contabili", ""},
    {"contab\\parametri", "txt(62)", "Causali contabili", ""},
    {"contab\\parametri", "txt(50)", "Unità di misura", ""},
    {"contab\\parametri", "txt(52)", "Causali ritenute", ""},
    {"contab\\parametri", "txt(38)", "Registri I.V.A.", "txt(38),txt(39)"},
    {"contab\\parametri", "txt(42)", "Registri I.V.A.", "txt(41),txt(42)"},
    {"contab\\parametri", "txt(54)", "Condizioni di pagamento", ""},
    {"tools\\nuovo_esercizio", "txt(4)", "Valute", ""},
};

TEST_P(CompanyFieldLists, TheListKeyOpensEachCodedFieldsListAndMovesOn) {
    login();
    // A ledger with an account and a sub-account, for the two account lists.
    app().cnn->execute("INSERT INTO TbPiacon (CmpCCodice, cmpcmastro, cmpcconto, cmpcsottoconto, cmpcdescrizione) "
                       "VALUES ('9900001', '99', '00', '001', 'Cassa'), ('9900000', '99', '00', '000', 'Liquidità')");
    app().cnn->execute("INSERT INTO TabCauCont (CodCauCont, DesCauCont) VALUES ('PRV', 'Causale di prova')");
    app().cnn->execute("INSERT INTO ProtContatIVA (poanno, poquale, poprotocollo, podescrizione) VALUES (?, 'V', 'A', "
                       "'Vendite serie A')",
                       {Value(app().context().Esercizio)});
    window_.show();
    for (const Listed& c : kLists) {
        SCOPED_TRACE(std::string(c.menuKey) + " " + c.field);
        forms::FieldTableForm* form = open(c.menuKey);
        ASSERT_TRUE(form);
        QWidget* field = form->control(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        // The page of the field in view, the field focused.
        for (int item = 0; item < form->sideList()->count() && !field->isVisible(); ++item) form->showSideItem(item);
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitUntil([field] { return QApplication::focusWidget() == field; }));

        forms::FieldList opened;
        QStringList chosen;
        forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int, int) {
            opened = list;
            db::Recordset rows = app().cnn->query(list.source);
            if (rows.isEmpty()) return false;
            const QStringList fields = list.fields.split(QLatin1Char(','));
            const QStringList targets = list.targets.split(QLatin1Char(','));
            for (int i = 0; i < fields.size() && i < targets.size(); ++i) {
                chosen << rows.text(fields[i]);
                forms::SetControlValue(control->window(), targets[i], Value(rows.text(fields[i])));
            }
            return true;
        });
        form->Browse(field);
        forms::SetFieldListOpener({});
        EXPECT_EQ(opened.title, QString::fromUtf8(c.title));
        ASSERT_FALSE(chosen.isEmpty()) << "no rows in " << opened.source.toStdString();
        const QStringList targets =
            QString::fromLatin1(*c.targets ? c.targets : c.field).split(QLatin1Char(','));
        ASSERT_EQ(targets.size(), chosen.size());
        for (int i = 0; i < targets.size(); ++i) EXPECT_EQ(form->text(targets[i]), chosen[i]) << targets[i].toStdString();
        EXPECT_TRUE(WaitUntil([field] { return QApplication::focusWidget() != field; })) << "the focus moved on";
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

VELMARP_ON_BOTH_ENGINES(CompanyFieldLists);

}  // namespace
}  // namespace velmarp::test
