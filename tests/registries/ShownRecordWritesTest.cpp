// The field windows that show a stored record by its key write and delete
// that record only, on both engines. A key put over the loaded one without
// the field being left (no check ran) stops the save and the delete where
// they write: the typed key is finished instead (its record shown) and
// nothing is written or asked. A new record whose key was stored meanwhile
// is refused, the stored row left as it is.

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>

#include "core/FixedDecimal.h"
#include "dispatch/Dispatcher.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldTableForm.h"
#include "registries/RegistriesTestSupport.h"
#include "registries/RegistryKeys.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmDest.h"
#include "windows/frmGrMer.h"
#include "windows/frmTabelle.h"

namespace velmarp::registries {
namespace {

class ShownRecordWrites : public ::testing::TestWithParam<db::Engine> {
public:
    ShownRecordWrites() : dispatcher_([this](const QString& key) { return db.host().KeyRights(key); }) {
        test::RegisterRegistryKeys(dispatcher_, area_);
    }
    ~ShownRecordWrites() override {
        area_.closeAllSubWindows();
        QApplication::processEvents();
    }
    template <typename Form>
    Form* open(const QString& key) {
        return test::OpenByKey<Form>(dispatcher_, area_, key);
    }
    // A key written into its field as a paste would, the field never left.
    static void putKey(forms::FieldTableForm* w, const char* field, const char* key) {
        forms::SetControlText(w->control(QString::fromLatin1(field)), QString::fromLatin1(key));
    }
    static void leave(forms::FieldTableForm* w, const char* field, const char* key) {
        putKey(w, field, key);
        ASSERT_TRUE(w->Validate(forms::ValidateField, w->control(QString::fromLatin1(field))));
    }
    frmTabelle* vatCodes() {
        auto* w = open<frmTabelle>(QStringLiteral("tabelle\\generali"));
        if (!w) return nullptr;
        const QList<QListWidgetItem*> vat = w->sideList()->findItems(QStringLiteral("I.V.A."), Qt::MatchExactly);
        if (vat.isEmpty()) return nullptr;
        w->showSideItem(w->sideList()->row(vat.front()));
        return w;
    }

    test::RegistriesDatabase db{GetParam()};
    test::ScriptedPrompter prompter_;
    Dispatcher dispatcher_;
    QMdiArea area_;
};

// A window with a record loaded, a stored key put over its own, and its save
// or delete run: what it writes under.
struct MismatchedKey {
    const char* name;
    std::function<forms::FieldTableForm*(ShownRecordWrites&)> openLoaded;
    const char* keyField;
    const char* typed;
    const char* rows;  // the statement reading both records
    std::function<bool(forms::FieldTableForm*)> write;
};

TEST_P(ShownRecordWrites, ASaveOrDeleteUnderAKeyNeverFinishedWritesNothing) {
    const auto confirmTable = [](forms::FieldTableForm* w) { return static_cast<frmTabelle*>(w)->Confirm(); };
    const auto confirmGroup = [](forms::FieldTableForm* w) { return static_cast<frmGrMer*>(w)->Confirm(); };
    const auto confirmDest = [](forms::FieldTableForm* w) { return static_cast<frmDest*>(w)->Confirm(); };
    const auto erase = [](forms::FieldTableForm* w) { return w->Delete(); };
    const auto loadedVat = [](ShownRecordWrites& t) -> forms::FieldTableForm* {
        frmTabelle* w = t.vatCodes();
        if (w) leave(w, "txt(0)", "22");
        return w;
    };
    const auto loadedGroup = [](ShownRecordWrites& t) -> forms::FieldTableForm* {
        auto* w = t.open<frmGrMer>(QStringLiteral("magazzino\\grmer"));
        if (w) leave(w, "txt(0)", "FIS");
        return w;
    };
    const auto loadedDestination = [](ShownRecordWrites& t) -> forms::FieldTableForm* {
        auto* w = t.open<frmDest>(QStringLiteral("archivi\\dest\\c\\000001"));
        if (!w || w->list()->topLevelItemCount() == 0) return nullptr;
        w->list()->setCurrentItem(w->list()->topLevelItem(0));
        w->ShowSelected();
        return w;
    };
    const char* vatRows = "SELECT * FROM TabIVA WHERE Codice_IVA IN ('10', '22') ORDER BY Codice_IVA";
    const char* groupRows = "SELECT * FROM GruppiMerceologici WHERE Gruppo IN ('FIS', 'CON') ORDER BY Gruppo, Linea";
    const char* destinationRows =
        "SELECT * FROM Destinazioni WHERE CodAnag IN ('000001', '000002') ORDER BY CodAnag, CodDest";
    const MismatchedKey cases[] = {
        {"VAT code confirmed", loadedVat, "txt(0)", "10", vatRows, confirmTable},
        {"VAT code deleted", loadedVat, "txt(0)", "10", vatRows, erase},
        {"group confirmed", loadedGroup, "txt(0)", "CON", groupRows, confirmGroup},
        {"group deleted", loadedGroup, "txt(0)", "CON", groupRows, erase},
        {"destination confirmed", loadedDestination, "txt(0)", "000002", destinationRows, confirmDest},
        {"destination deleted", loadedDestination, "txt(0)", "000002", destinationRows, erase},
    };
    for (const MismatchedKey& c : cases) {
        SCOPED_TRACE(c.name);
        forms::FieldTableForm* w = c.openLoaded(*this);
        ASSERT_TRUE(w);
        const QStringList before = db.rows(QString::fromLatin1(c.rows));
        putKey(w, c.keyField, c.typed);
        const size_t asked = prompter_.asked().size();
        EXPECT_FALSE(c.write(w));
        EXPECT_EQ(db.rows(QString::fromLatin1(c.rows)), before);
        EXPECT_EQ(prompter_.asked().size(), asked) << "nothing asked about a record not shown";
        // The key was finished: its record is the one shown now, and the next write acts on it.
        EXPECT_EQ(w->shownKey(QString::fromLatin1(c.keyField)), QString::fromLatin1(c.typed));
        w->close();
        QApplication::processEvents();
    }
}

// A new item proposed under a free code that another workstation stores
// before the save: the save is refused with the code named, the stored row
// stays as it is; the same for a new merchandise group.
TEST_P(ShownRecordWrites, ANewRecordNeverOverwritesOneStoredMeanwhile) {
    frmTabelle* vat = vatCodes();
    ASSERT_TRUE(vat);
    leave(vat, "txt(0)", "77");
    EXPECT_FALSE(vat->shownRecordStored());
    vat->setText(QStringLiteral("txt(1)"), QStringLiteral("Aliquota nuova"));
    vat->setText(QStringLiteral("txt(23)"), QStringLiteral("7"));
    db.connection().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('77', 'Altrui', ?)",
                            {Value(Decimal8::fromInt(5))});
    const QStringList stored = db.rows("SELECT * FROM TabIVA WHERE Codice_IVA = '77'");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(vat->Confirm());
    ASSERT_FALSE(prompter_.asked().empty());
    EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("77"))) << prompter_.asked().back().text.toStdString();
    EXPECT_EQ(db.rows("SELECT * FROM TabIVA WHERE Codice_IVA = '77'"), stored);

    auto* groups = open<frmGrMer>(QStringLiteral("magazzino\\grmer"));
    ASSERT_TRUE(groups);
    leave(groups, "txt(0)", "NUO");
    groups->setText(QStringLiteral("txt(1)"), QStringLiteral("Gruppo nuovo"));
    db.connection().execute("INSERT INTO GruppiMerceologici (Gruppo, Linea, DesGruppo, DesLinea) VALUES "
                            "('NUO', '', 'Altrui', '')");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(groups->Confirm());
    EXPECT_EQ(db.rows("SELECT DesGruppo FROM GruppiMerceologici WHERE Gruppo = 'NUO'"), QStringList{"Altrui"});
    // What was typed stays in both windows: leaving them asks first.
    for (forms::FieldTableForm* w : std::initializer_list<forms::FieldTableForm*>{vat, groups}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        test::CloseDroppingTypedWork(prompter_, w);
    }
}

VELMARP_ON_BOTH_ENGINES(ShownRecordWrites);

}  // namespace
}  // namespace velmarp::registries
