// The option groups of the coded tables editor, reached through
// tabelle\generali on the demonstration company: the causals' "Visualizza"
// and "Genera statistiche" and the payment terms' start of the first
// instalment. Each option stores its value; a stored value ticks its option,
// and one that no option stands for shows none ticked and is kept on saving.

#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "db/Dialect.h"
#include "windows/frmTabelle.h"

namespace velmarp::test {
namespace {

using registries::frmTabelle;

constexpr int kCausals = 0;       // CM, the first category of the list
constexpr int kPaymentTerms = 1;  // CP

class CodedTableOptions : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("tabelle\\generali")));
        QCoreApplication::processEvents();
        w_ = window_.findChild<frmTabelle*>();
        ASSERT_TRUE(w_);
        paymentType_ = cnn().query("SELECT Cod FROM Tabelle WHERE Cat = 'TP' ORDER BY Cod").text("Cod");
        ASSERT_FALSE(paymentType_.isEmpty());
    }
    db::Connection& cnn() { return *app().cnn; }

    void addCausal(const QString& code, const Value& shown, const Value& sign) {
        cnn().execute("INSERT INTO TabCauMagaz (Codice, Descrizione, Visualizza, Segno) VALUES (?, 'Prova', ?, ?)",
                      {Value(code), shown, sign});
    }
    // A payment term in two instalments starting on 31/05/2026 or after 30 days, as `start` says.
    void addPaymentTerm(const QString& code, const Value& start) {
        cnn().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1, Lng1, Lng2, dt1, sng3) "
                                     "VALUES ('CP', ?, 'Prova', ?, 2, 30, ?, ?)")
                          .arg(cnn().dialect().identifier(QStringLiteral("Desc"))),
                      {Value(code), Value(paymentType_), Value(QDate(2026, 5, 31)), start});
    }
    void load(int category, const QString& code) {
        w_->selectCategory(category);
        w_->setText(QStringLiteral("txt(0)"), code);
        ASSERT_TRUE(w_->Validate(0, w_->control(QStringLiteral("txt(0)"))));
    }
    QRadioButton* option(int n) { return qobject_cast<QRadioButton*>(w_->control(QStringLiteral("opt(%1)").arg(n))); }
    // The options of the category's page ticked, by number.
    QList<int> ticked(int category) {
        QList<int> out;
        for (int n = category == kCausals ? 0 : 6; n <= (category == kCausals ? 5 : 7); ++n)
            if (option(n)->isChecked()) out << n;
        return out;
    }
    Value causal(const QString& code, const char* column) {
        return cnn().query("SELECT * FROM TabCauMagaz WHERE Codice = ?", {Value(code)}).value(QString::fromLatin1(column));
    }
    Value start(const QString& code) {
        return cnn().query("SELECT sng3 FROM Tabelle WHERE Cat = 'CP' AND Cod = ?", {Value(code)}).value(QStringLiteral("sng3"));
    }
    static bool same(const Value& stored, const Value& expected) {
        if (expected.isNull()) return stored.isNull();
        return stored.tryDecimal() == expected.tryDecimal();
    }

    frmTabelle* w_ = nullptr;
    QString paymentType_;
};

// Ticking an option and confirming stores the value its drop-down entry stored.
TEST_P(CodedTableOptions, EachOptionStoresItsValue) {
    addCausal("OPTCM", Value(2), Value(0));
    addPaymentTerm("OPTCP", Value(Decimal8::fromInt(1)));
    const struct {
        int category;
        int option;
        int value;
    } cases[] = {
        {kCausals, 0, 0},  {kCausals, 1, 1},  {kCausals, 2, 2},      // Visualizza
        {kCausals, 3, 1},  {kCausals, 4, -1}, {kCausals, 5, 0},      // Segno
        {kPaymentTerms, 6, 0}, {kPaymentTerms, 7, 1},                // sng3
    };
    for (const auto& c : cases) {
        const QString code = c.category == kCausals ? QStringLiteral("OPTCM") : QStringLiteral("OPTCP");
        load(c.category, code);
        option(c.option)->click();
        if (c.option == 7) w_->setText(QStringLiteral("txt(27)"), QStringLiteral("31/05/2026"));  // emptied while closed
        ASSERT_TRUE(w_->Confirm()) << "opt(" << c.option << ")";
        const Value stored = c.category == kPaymentTerms ? start(code)
                             : c.option <= 2             ? causal(code, "Visualizza")
                                                         : causal(code, "Segno");
        EXPECT_TRUE(same(stored, Value(c.value))) << "opt(" << c.option << ") stored " << stored.toText().toStdString();
    }
}

// A stored value ticks its option; a value no option stands for, or none,
// ticks none and comes back unchanged from a save that chose nothing.
TEST_P(CodedTableOptions, StoredValuesTickTheirOptionOrNoneAndUnknownOnesAreKept) {
    const struct {
        const char* code;
        Value shown, sign;
        QList<int> ticked;
    } causals[] = {
        {"CM1", Value(1), Value(-1), {1, 4}},
        {"CM2", Value(2), Value(1), {2, 3}},
        {"CM3", Value(0), Value(0), {0, 5}},
        {"CM4", Value(7), Value(5), {}},
        {"CM5", Value::null(), Value::null(), {}},
    };
    for (const auto& c : causals) {
        addCausal(c.code, c.shown, c.sign);
        load(kCausals, c.code);
        EXPECT_EQ(ticked(kCausals), c.ticked) << c.code;
        ASSERT_TRUE(w_->Confirm()) << c.code;
        EXPECT_TRUE(same(causal(c.code, "Visualizza"), c.shown)) << c.code;
        EXPECT_TRUE(same(causal(c.code, "Segno"), c.sign)) << c.code;
    }

    // The start option opens its own box and closes the other; with none ticked both stay open.
    const struct {
        const char* code;
        Value start;
        QList<int> ticked;
        bool daysOpen, dateOpen;
    } terms[] = {
        {"CP0", Value(Decimal8::fromInt(0)), {6}, true, false},
        {"CP1", Value(Decimal8::fromInt(1)), {7}, false, true},
        {"CP2", Value(Decimal8::fromInt(2)), {}, true, true},
        {"CPN", Value::null(), {}, true, true},
    };
    for (const auto& t : terms) {
        addPaymentTerm(t.code, t.start);
        load(kPaymentTerms, t.code);
        EXPECT_EQ(ticked(kPaymentTerms), t.ticked) << t.code;
        EXPECT_EQ(w_->control(QStringLiteral("txt(30)"))->isEnabled(), t.daysOpen) << t.code;
        EXPECT_EQ(w_->control(QStringLiteral("txt(27)"))->isEnabled(), t.dateOpen) << t.code;
        ASSERT_TRUE(w_->Confirm()) << t.code;
        EXPECT_TRUE(same(start(t.code), t.start)) << t.code;
    }
}

// A new causal with no option ticked stores 0 for both; a new payment term
// starts on a fixed date, which it then requires.
TEST_P(CodedTableOptions, NewItemsTakeTheirDefaults) {
    load(kCausals, QStringLiteral("NUOVA"));
    load(kCausals, QStringLiteral("NUOVA"));
    EXPECT_EQ(ticked(kCausals), QList<int>());
    w_->setText(QStringLiteral("txt(1)"), QStringLiteral("Nuova causale"));
    ASSERT_TRUE(w_->Confirm());
    EXPECT_TRUE(same(causal("NUOVA", "Visualizza"), Value(0)));
    EXPECT_TRUE(same(causal("NUOVA", "Segno"), Value(0)));

    load(kPaymentTerms, QStringLiteral("NUOVO"));
    EXPECT_EQ(ticked(kPaymentTerms), QList<int>{7});
    EXPECT_FALSE(w_->control(QStringLiteral("txt(30)"))->isEnabled());
    w_->setText(QStringLiteral("txt(1)"), QStringLiteral("Nuovo pagamento"));
    w_->setText(QStringLiteral("txt(31)"), QStringLiteral("1"));
    auto* types = qobject_cast<QComboBox*>(w_->control(QStringLiteral("cbo(0)")));
    types->setCurrentIndex(types->findText(paymentType_ + ":", Qt::MatchStartsWith));
    prompter_.answers = {PromptAnswer::Ok};
    EXPECT_FALSE(w_->Confirm()) << "a fixed start needs its date";
    EXPECT_TRUE(cnn().query("SELECT Cod FROM Tabelle WHERE Cat = 'CP' AND Cod = 'NUOVO'").isEmpty());
    option(6)->click();
    w_->setText(QStringLiteral("txt(30)"), QStringLiteral("60"));
    ASSERT_TRUE(w_->Confirm());
    EXPECT_TRUE(same(start("NUOVO"), Value(0)));
}

VELMARP_ON_BOTH_ENGINES(CodedTableOptions);

}  // namespace
}  // namespace velmarp::test
