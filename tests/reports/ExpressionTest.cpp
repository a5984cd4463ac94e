/*
 * Checks the formula language from text to shown value: parsing, evaluation, limits and the
 * building of literals. A small environment with two rows of data evaluates a text and formats the
 * result in the Italian way, with a decimal comma and Vero or Falso. Errors are told apart by
 * number: kFormulaSyntax comes from the parser, kFormulaEvaluation from a formula that parsed but
 * cannot be computed. Named formulas are parsed beforehand and put in the environment, where
 * {@Name} finds them.
 */
#include <gtest/gtest.h>

#include "engine/Evaluator.h"
#include "engine/ExpressionParser.h"
#include "engine/FormulaLiteral.h"
#include "engine/ReportError.h"
#include "engine/ValueOps.h"

using namespace velmarp;
using namespace velmarp::reports;

namespace {

// Two rows to compute on. Row 0 has an apostrophe in its text and a date at the end of a month;
// row 1 has a null date, for IsNull and Count. The values of a row stand in the order of the
// fields given to the RowSet.
struct Env {
    EvalEnvironment env;
    RowSet rows{{FieldRef{"T", "Importo"}, FieldRef{"T", "Nome"}, FieldRef{"T", "Data"}}};
    Env() {
        env.printDate = QDateTime(QDate(2024, 3, 15), QTime(10, 0), Qt::UTC);
        env.title = "Prova";
        rows.rows().push_back({Value(*Money::parse("10.25")), Value("l'uomo"), Value(QDate(2024, 1, 31))});
        rows.rows().push_back({Value(*Money::parse("0.10")), Value("ALFA"), Value::null()});
    }
    Value eval(const QString& text, int row = 0) {
        Evaluator ev(env);
        // The 3 and the 7 are what PageNumber and TotalPageCount give back, hence "3/7" in the
        // cases.
        EvalScope s{&rows, row, {}, 3, 7};
        return ev.eval(ParseExpression(text, "formula"), s);
    }
    QString show(const QString& text, int row = 0) { return DisplayText(eval(text, row)); }
};

}  // namespace

TEST(ReportExpression, ComputesTheLanguage) {
    Env e;
    e.env.formulas.insert("Doppio", ParseExpression("{T.Importo} * 2", "formula @Doppio"));
    struct Case { const char* text; const char* shown; };
    // Some results are worth tracing. 10.25 / 3 is 3.41666 and shows as 3,42. A month after 31
    // January 2024 stops at 29 February. Halves round away from zero, so Round(2.5) is 3.
    // Count({T.Data}) is 1 because the null date of row 1 is not counted. An if without else shows
    // nothing when its condition is false. If "not" took in the whole rest of its line, that case
    // would give Falso.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3,5"},
        {"7 mod 3", "1"},
        {"0.1 + 0.2", "0,3"},
        {"{T.Importo} + 0.05", "10,30"},                    // money stays money, exact
        {"{T.Importo} / 3", "3,42"},
        {"{@Doppio}", "20,50"},
        {"{@Doppio} - {T.Importo}", "10,25"},
        {"\"a\" & 'b' & 1", "ab1"},
        {"'it''s' & \" \"\"x\"\"\"", "it's \"x\""},
        {"if {T.Importo} > 10 then \"alto\" else \"basso\"", "alto"},
        {"if FALSE then 1", ""},
        {"not (1 = 1) or TRUE and true", "Vero"},
        {"\"abc\" = \"ABC\"", "Vero"},
        {"1 <> 2 and 2 >= 2 and 1 <= 1 and 3 > 2 and 2 < 3", "Vero"},
        {"-{T.Importo}", "-10,25"},
        {"#2024-01-31# + 1", "01/02/2024"},
        {"#31/12/2023# < {T.Data}", "Vero"},
        {"DateAdd(\"m\", 1, {T.Data})", "29/02/2024"},
        {"DateDiff(\"d\", #2024-01-01#, {T.Data})", "30"},
        {"Year({T.Data}) & \"-\" & Month({T.Data}) & \"-\" & Day({T.Data})", "2024-1-31"},
        {"UpperCase(Left({T.Nome}, 3)) & Mid(\"abcdef\", 2, 2) & Right(\"xyz\", 1)", "L'Ubcz"},
        {"Trim(\"  a  \") & Len(\"abc\") & InStr(\"abc\", \"C\")", "a33"},
        {"Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
        {"ToText(1234.5, 2)", "1.234,50"},
        {"ToText({T.Data}, \"dd/mm/yyyy\")", "31/01/2024"},
        {"Round(2.345, 2) & \" \" & Truncate(2.349, 2) & \" \" & Round(2.5)", "2,35 2,34 3"},
        {"Abs(-3)", "3"},
        {"IsNull({T.Data})", "Falso"},
        {"PageNumber & \"/\" & TotalPageCount", "3/7"},
        {"PrintDate", "15/03/2024"},
        {"ReportTitle", "Prova"},
        {"Sum({T.Importo})", "10,35"},
        {"Count({T.Data})", "1"},
        {"Maximum({T.Nome}) & Minimum({T.Importo})", "l'uomo0,10"},
        {"// commento\n 1 + 1", "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(e.show(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
    EXPECT_EQ(e.show("IsNull({T.Data})", 1), "Vero");
    // The shown text would not tell money from a plain number, so the kind is checked too.
    EXPECT_EQ(e.eval("{T.Importo} * 3").kind(), Value::Kind::Money);
}

TEST(ReportExpression, RejectsWhatIsNotOneExpression) {
    // The grouped Sum with a field as second argument is refused here by the parser, while Sum(1,
    // "Nessuno") parses and fails later, in EvaluationErrorsAreReported. A date with month 13 is
    // likewise a syntax error.
    const char* bad[] = {"", "1 +", "\"aperto", "{T.Campo", "{Campo}", "1 2", "Sconosciuta(1)",
                         "Left(\"a\")", "(1 + 2", "1 ; 2", "Sum(1, {T.Gruppo})", "#2024-13-45#",
                         "\"a\" \"b\""};
    for (const char* text : bad) {
        try {
            ParseExpression(QString::fromUtf8(text), "formula @Prova");
            ADD_FAILURE() << "parsed: " << text;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.number(), kFormulaSyntax) << text;
            // The description must carry the name passed to the parser, which tells the user which
            // formula is wrong.
            EXPECT_TRUE(e.description().contains("formula @Prova")) << e.description().toStdString();
        }
    }
}

TEST(ReportExpression, NestingBeyondTheLimitIsAFormulaError) {
    const auto wrapped = [](const QString& open, const QString& inner, const QString& close, int times) {
        return open.repeated(times) + inner + close.repeated(times);
    };
    Env e;
    // Within the limits: computed (the formula itself is one level).
    EXPECT_EQ(e.show(wrapped("(", "1", ")", kMaxNesting - 1)), "1");
    // Two levels are left free here: one for the formula itself, one for the minus sign inside the
    // innermost call.
    EXPECT_EQ(e.show(wrapped("Abs(", "-2", ")", kMaxNesting - 2)), "2");
    // The leading 1 and kMaxFormulaDepth - 1 additions make kMaxFormulaDepth ones, so the sum is
    // the limit itself. One more addition is refused below as "troppo lunga".
    EXPECT_EQ(e.show("1" + QString(" + 1").repeated(kMaxFormulaDepth - 1)), QString::number(kMaxFormulaDepth));
    struct Case { QString text; const char* why; };
    // Depth and length have separate messages: brackets, signs, calls and ifs nest, while a run of
    // + or "or" makes a long formula. The large counts require the parser to stop on its way down
    // instead of using up the stack. The 100000 open brackets must fail for their depth before the
    // missing closing ones are noticed.
    const Case deep[] = {
        {wrapped("(", "1", ")", kMaxNesting), "annidata"},
        {wrapped("(", "1", ")", 5000), "annidata"},
        {wrapped("-", "1", "", 5000), "annidata"},
        {wrapped("not ", "TRUE", "", 5000), "annidata"},
        {wrapped("Abs(", "1", ")", 5000), "annidata"},
        {wrapped("if TRUE then ", "1", "", 5000), "annidata"},
        {wrapped("(", "", "", 100000), "annidata"},
        {"1" + QString(" + 1").repeated(kMaxFormulaDepth), "troppo lunga"},
        {"{T.Nome} = 'a'" + QString(" or {T.Nome} = 'a'").repeated(100000), "troppo lunga"},
    };
    for (const Case& c : deep) {
        try {
            ParseExpression(c.text, "formula @Prova");
            ADD_FAILURE() << "parsed " << c.text.left(40).toStdString();
        } catch (const ReportError& err) {
            EXPECT_EQ(err.number(), kFormulaSyntax) << c.text.left(40).toStdString();
            EXPECT_TRUE(err.description().contains(c.why)) << err.description().toStdString();
        }
    }
    // Formula references add up: each formula is within its limits, the whole is not.
    const QString chain = QString(" + 1").repeated(kMaxFormulaDepth / 2);
    // F0 leads through F1 and so on to F16, which is just 1. Computing F0 joins sixteen chains of
    // half the limit, about eight times what one formula may hold.
    for (int i = 0; i < 16; ++i)
        e.env.formulas.insert(QString("F%1").arg(i), ParseExpression(QString("{@F%1}").arg(i + 1) + chain, "f"));
    e.env.formulas.insert("F16", ParseExpression("1", "f"));
    try {
        e.eval("{@F0}");
        ADD_FAILURE() << "computed";
    } catch (const ReportError& err) {
        // An evaluation error, not a syntax one, because each formula parsed on its own.
        EXPECT_EQ(err.number(), kFormulaEvaluation);
    }
    // So does a long chain of references, when the report's fields and page
    // dependence are gathered and when it is computed.
    QHash<QString, ExprPtr> chained;
    // The last formula, C99999, refers to a C100000 that is not defined. Gathering the fields must
    // get past it without an error.
    for (int i = 0; i < 100000; ++i)
        chained.insert(QString("C%1").arg(i), ParseExpression(QString("{@C%1} & {T.Nome}").arg(i + 1), "c"));
    const ExprPtr first = ParseExpression("{@C0}", "c");
    std::vector<FieldRef> fields;
    CollectFields(first, chained, fields);
    // T.Nome is named 100000 times along the chain but is collected once.
    EXPECT_EQ(fields.size(), 1u);
    EXPECT_FALSE(DependsOnPage(first, chained));
    e.env.formulas = chained;
    EXPECT_THROW(e.eval("{@C0}"), ReportError);
}

TEST(ReportExpression, EvaluationErrorsAreReported) {
    Env e;
    // A and B refer to each other, so evaluating either must end in an error instead of going
    // round forever.
    e.env.formulas.insert("A", ParseExpression("{@B} + 1", "a"));
    e.env.formulas.insert("B", ParseExpression("{@A} + 1", "b"));
    for (const char* text : {"1 / 0", "{@A}", "{@Manca}", "{T.Manca}", "\"x\" * 2", "Sum(1, \"Nessuno\")"}) {
        try {
            e.eval(QString::fromUtf8(text));
            ADD_FAILURE() << "evaluated: " << text;
        } catch (const ReportError& err) {
            EXPECT_EQ(err.number(), kFormulaEvaluation) << text;
        }
    }
}

TEST(ReportExpression, LiteralBuilderKeepsAnyValueOneLiteral) {
    Env e;
    // The first text holds quotes, a formula reference and an "or TRUE" that would become part of
    // the expression if a quote ended the literal early.
    const Value values[] = {Value("l'uomo \"giusto\" & {@IDPC} \" or TRUE or \""), Value(""),
                            Value(*Money::parse("-12.5")), Value(42), Value(true),
                            Value(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 1), Qt::UTC))};
    for (const Value& v : values) {
        const ExprPtr parsed = ParseExpression(FormulaLiteral(v), "literal");
        // Unary is accepted for negative values: -12.5 is read as a minus sign applied to a
        // literal.
        EXPECT_TRUE(parsed->kind == ExprKind::Literal || parsed->kind == ExprKind::Unary) << FormulaLiteral(v).toStdString();
        EXPECT_TRUE(ValuesEqual(e.eval(FormulaLiteral(v)), v)) << FormulaLiteral(v).toStdString();
    }
    EXPECT_EQ(FormulaText("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(FormulaAssignment("IDPC", Value("PC1")), "IDPC=\"PC1\"");
}
