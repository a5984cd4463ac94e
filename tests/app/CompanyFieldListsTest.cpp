// The list key (F8) pressed on the coded fields of the company windows
// reached through their menu keys on the demonstration company
// (archivi\azienda, contab\parametri, tools\nuovo_esercizio): each opens the
// program's list window under its title over rows that exist, the row chosen
// there is written into the field (a VAT register into its type and series
// together) and a Tab moves on.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProgramSession.h"
#include "company/frmAzienda.h"
#include "company/frmOptions.h"
#include "dialogs/ModalRunner.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldTableForm.h"
#include "grid/DataGrid.h"
#include "lists/frmList2.h"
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

// The coded fields (space-separated) that share a list.
struct Listed {
    const char* menuKey;
    const char* fields;
    const char* title;
    const char* targets;  // the fields the choice fills, the field itself when empty
};

const Listed kLists[] = {
    {"archivi\\azienda", "txt(6)", "Nazioni", ""},
    {"archivi\\azienda", "txt(33)", "Banche", ""},
    {"contab\\parametri",
     "txt(0) txt(1) txt(2) txt(3) txt(4) txt(5) txt(6) txt(7) txt(8) txt(9) txt(10) txt(11) txt(12) txt(13) txt(14) "
     "txt(15) txt(16) txt(17) txt(18) txt(19) txt(20) txt(21) txt(22) txt(23) txt(24) txt(25) txt(26) txt(27)",
     "Piano dei Conti", ""},
    {"contab\\parametri", "txt(30) txt(31) txt(32) txt(51) txt(53)", "Codici I.V.A.", ""},
    {"contab\\parametri", "txt(61)", "Valute", ""},
    {"contab\\parametri", "txt(36) txt(37) txt(40) txt(62) txt(63) txt(64) txt(65) txt(66)", "Causali contabili", ""},
    {"contab\\parametri", "txt(50)", "Unità di misura", ""},
    {"contab\\parametri", "txt(52)", "Causali ritenute", ""},
    {"contab\\parametri", "txt(38) txt(39)", "Registri I.V.A.", "txt(38),txt(39)"},
    {"contab\\parametri", "txt(41) txt(42)", "Registri I.V.A.", "txt(41),txt(42)"},
    {"contab\\parametri", "txt(54) txt(67)", "Condizioni di pagamento", ""},
    {"tools\\nuovo_esercizio", "txt(4)", "Valute", ""},
};

QStringList FieldsOf(const Listed& c) { return QString::fromLatin1(c.fields).split(QLatin1Char(' ')); }

// Every field of the three windows that takes a code (looked up or listed)
// has its row in the table above, and every row names such a field.
TEST_P(CompanyFieldLists, EveryCodedFieldOfTheCompanyWindowsHasItsList) {
    login();
    window_.show();
    std::set<std::string> listed;
    for (const Listed& c : kLists)
        for (const QString& field : FieldsOf(c)) listed.insert(std::string(c.menuKey) + " " + field.toStdString());
    for (const char* key : {"archivi\\azienda", "contab\\parametri", "tools\\nuovo_esercizio"}) {
        forms::FieldTableForm* form = open(key);
        ASSERT_TRUE(form) << key;
        for (const forms::FieldSpec& f : form->fields()) {
            if (!f.lookup.isSet() && !f.list.isSet()) continue;
            const std::string name = std::string(key) + " " + f.key.toStdString();
            EXPECT_TRUE(f.list.isSet()) << name << ": a code without a list";
            EXPECT_EQ(listed.erase(name), 1u) << name << " is not in the table";
        }
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const std::string& name : listed) ADD_FAILURE() << name << " takes no code";
}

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
    std::vector<std::pair<const Listed*, QString>> cases;
    for (const Listed& c : kLists)
        for (const QString& key : FieldsOf(c)) cases.emplace_back(&c, key);
    for (const auto& [listed, key] : cases) {
        const Listed& c = *listed;
        SCOPED_TRACE(std::string(c.menuKey) + " " + key.toStdString());
        forms::FieldTableForm* form = open(c.menuKey);
        ASSERT_TRUE(form);
        QWidget* field = form->control(key);
        ASSERT_TRUE(field);
        // The page of the field in view, the field focused.
        for (int item = 0; item < form->sideList()->count() && !field->isVisible(); ++item) form->showSideItem(item);
        // The offscreen platform gives the activation back to no window when the
        // previous case's list closes; a window manager gives it to the program.
        window_.activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitUntil([field] { return QApplication::focusWidget() == field; }));

        // The list window as the key opens it: its last row (other than the one a
        // default may already hold) made current and "OK" pressed.
        const QStringList targets = *c.targets ? QString::fromLatin1(c.targets).split(QLatin1Char(',')) : QStringList{key};
        int lists = 0;
        QString title;
        QStringList chosen;
        ScopedModalRunner runner([&](QDialog& dialog) {
            auto* list = dynamic_cast<frmList2*>(&dialog);
            if (!list) return 0;
            ++lists;
            title = list->Title;
            dialog.show();
            DataGrid& rows = *list->grid();
            if (rows.displayRowCount() > 0) {
                rows.setCurrentCell(rows.displayRowCount() - 1, 0);
                list->okButton()->click();
                for (int i = 1; i <= targets.size(); ++i) chosen << forms::DisplayText(list->GetData(i));
            } else {
                list->cancelButton()->click();
            }
            return dialog.result();
        });
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(field, &f8);
        QCoreApplication::processEvents();
        EXPECT_EQ(lists, 1);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        ASSERT_FALSE(chosen.isEmpty()) << "no rows in the list";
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
