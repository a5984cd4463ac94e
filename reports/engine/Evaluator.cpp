/*
 * Computes a parsed expression for one scope by walking its tree. eval chooses by node kind and
 * hands function nodes to call; call hands the group functions to aggregate, which comes back to
 * eval for each row of its range with a copy of the scope. The counters depth_ and levels_ are
 * shared by this whole recursion and turn an excessive one into an error. DependsOnPage and
 * CollectFields compute nothing: they inspect the tree and the formulas it refers to.
 */
#include "engine/Evaluator.h"

#include <QSet>
#include <functional>

#include "core/LocalDateTime.h"
#include "engine/ExpressionParser.h"
#include "engine/FunctionTable.h"
#include "engine/ReportError.h"
#include "engine/ValueFormat.h"
#include "engine/ValueOps.h"

namespace velmarp::reports {
namespace {

// Being [[noreturn]], it can end a function that must return a value, as it does in addToDate,
// dateDiff and call.
[[noreturn]] void evalError(const QString& why) { throw ReportError(kFormulaEvaluation, why); }

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. Once rounded to no decimals, the units are a
// multiple of the scale and the division leaves no remainder.
int64_t wholeArg(const Value& v) {
    return AsDecimal(v).rounded(0, Rounding::TowardZero).units() / Decimal8::scale;
}

// Round or truncate keeping the value's kind.
Value roundValue(const Value& v, int decimals, Rounding mode) {
    if (v.kind() == Value::Kind::Money) return Value(v.toMoney().rounded(decimals, mode));
    // An integer has no decimals to lose; only a negative count of decimals takes it on to the
    // rounding below.
    if (v.kind() == Value::Kind::Int && decimals >= 0) return v;
    const Decimal8 r = AsDecimal(v).rounded(decimals, mode);
    // With no decimals left the result becomes an integer: 2.5 rounded half up gives the integer
    // 3, not a decimal.
    if (decimals <= 0) return Value(static_cast<long long>(r.units() / Decimal8::scale));
    return Value(r);
}

// "d", "y" and "w" all add days; "m" is months and "n" is minutes. Month steps follow Qt, which
// falls back to the last day of a shorter month: 31 January plus one month is the end of February.
QDateTime addToDate(const QString& interval, int64_t n, const QDateTime& d) {
    const QString i = interval.toLower();
    if (i == QLatin1String("d") || i == QLatin1String("y") || i == QLatin1String("w")) return d.addDays(n);
    if (i == QLatin1String("ww")) return d.addDays(n * 7);
    if (i == QLatin1String("m")) return d.addMonths(int(n));
    if (i == QLatin1String("q")) return d.addMonths(int(n * 3));
    if (i == QLatin1String("yyyy")) return d.addYears(int(n));
    if (i == QLatin1String("h")) return d.addSecs(n * 3600);
    if (i == QLatin1String("n")) return d.addSecs(n * 60);
    if (i == QLatin1String("s")) return d.addSecs(n);
    evalError(QStringLiteral("Intervallo di data sconosciuto \"%1\"").arg(interval));
}

// Months, quarters and years count calendar boundaries crossed, not time elapsed: from 31 December
// to 1 January is 1 for "m", "q" and "yyyy" alike. Weeks, hours and minutes are elapsed time with
// the remainder dropped, so 13 days are 1 week. The result is negative when b comes before a.
int64_t dateDiff(const QString& interval, const QDateTime& a, const QDateTime& b) {
    const QString i = interval.toLower();
    if (i == QLatin1String("d") || i == QLatin1String("y") || i == QLatin1String("w"))
        return a.date().daysTo(b.date());
    if (i == QLatin1String("ww")) return a.date().daysTo(b.date()) / 7;
    if (i == QLatin1String("m"))
        return (b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
    // Quarters are numbered from 0 within the year: November 2023 to February 2024 is 1 * 4 + 0 -
    // 3 = 1.
    if (i == QLatin1String("q"))
        return (b.date().year() - a.date().year()) * 4 + (b.date().month() - 1) / 3 -
               (a.date().month() - 1) / 3;
    if (i == QLatin1String("yyyy")) return b.date().year() - a.date().year();
    if (i == QLatin1String("h")) return a.secsTo(b) / 3600;
    if (i == QLatin1String("n")) return a.secsTo(b) / 60;
    if (i == QLatin1String("s")) return a.secsTo(b);
    evalError(QStringLiteral("Intervallo di data sconosciuto \"%1\"").arg(interval));
}

}  // namespace

// A blank value counts as false and is not passed to toBool, so a condition on missing data fails
// quietly instead of depending on a conversion.
bool Evaluator::test(const ExprPtr& e, const EvalScope& scope) const {
    const Value v = eval(e, scope);
    return !v.isBlank() && v.toBool();
}

Value Evaluator::eval(const ExprPtr& ep, const EvalScope& scope) const {
    const Expr& e = *ep;
    // Each formula is at most kMaxFormulaDepth deep, but references add up.
    if (levels_ >= 4 * kMaxFormulaDepth) evalError(QStringLiteral("Formula troppo complessa da calcolare"));
    // Raised only after the check, because Leave does not exist yet when the check throws and
    // could not lower it again.
    ++levels_;
    // Lowers the counter on return and on an exception alike, so the same evaluator can go on
    // after a formula has failed.
    struct Leave { int& d; ~Leave() { --d; } } leave{levels_};
    switch (e.kind) {
    case ExprKind::Literal: return e.literal;
    case ExprKind::Field: {
        // Without a current row a field is null, not an error; an unknown column is therefore
        // reported only when there is a row to read.
        if (!scope.rows || scope.row < 0 || scope.row >= scope.rows->size()) return Value::null();
        const int c = scope.rows->columnIndex(e.table, e.name);
        if (c < 0) evalError(QStringLiteral("Campo sconosciuto {%1.%2}").arg(e.table, e.name));
        return scope.rows->rows()[size_t(scope.row)][size_t(c)];
    }
    case ExprKind::FormulaRef: {
        const auto it = env_.formulas.constFind(e.name);
        if (it == env_.formulas.constEnd())
            evalError(QStringLiteral("Formula sconosciuta {@%1}").arg(e.name));
        // The count, not the names, finds a circle: a formula that refers to itself comes back
        // here until depth_ passes kMaxNesting. A chain of distinct formulas that long gets the
        // same message.
        if (depth_ > kMaxNesting) evalError(QStringLiteral("Riferimento circolare nella formula {@%1}").arg(e.name));
        ++depth_;
        const Leave leaveReference{depth_};
        // The referenced formula is computed in the caller's scope, so its fields and aggregates
        // use the same row and groups.
        return eval(it.value(), scope);
    }
    case ExprKind::Unary:
        // Goes through test, so "not" of a blank value is true.
        if (e.op == Operator::Not) return Value(!test(e.args[0], scope));
        return Negate(eval(e.args[0], scope));
    case ExprKind::Binary:
        switch (e.op) {
        // The right operand is computed only if the left one is true, so a check on the left can
        // guard an expression on the right that would otherwise raise an error.
        case Operator::And: return Value(test(e.args[0], scope) && test(e.args[1], scope));
        case Operator::Or: return Value(test(e.args[0], scope) || test(e.args[1], scope));
        case Operator::Equal:
        case Operator::NotEqual:
        case Operator::Less:
        case Operator::LessEqual:
        case Operator::Greater:
        case Operator::GreaterEqual: {
            const int c = CompareValues(eval(e.args[0], scope), eval(e.args[1], scope));
            switch (e.op) {
            case Operator::Equal: return Value(c == 0);
            case Operator::NotEqual: return Value(c != 0);
            case Operator::Less: return Value(c < 0);
            case Operator::LessEqual: return Value(c <= 0);
            case Operator::Greater: return Value(c > 0);
            default: return Value(c >= 0);
            }
        }
        // What remains is the arithmetic operators and Concat.
        default: return Arithmetic(e.op, eval(e.args[0], scope), eval(e.args[1], scope));
        }
    case ExprKind::IfThenElse:
        // Only the chosen branch is computed. The parser always supplies a third argument, an
        // empty literal when the formula has no else.
        return test(e.args[0], scope) ? eval(e.args[1], scope) : eval(e.args[2], scope);
    case ExprKind::Call: return call(e, scope);
    }
    return Value();
}

// Aggregates and iif come before the arguments are computed: the first must compute theirs again
// for each row, the second must leave one branch alone. The other branches use fixed indices into
// a, relying on the parser's check of the argument count, and compare names in lower case, as the
// parser stores them.
Value Evaluator::call(const Expr& e, const EvalScope& scope) const {
    const QString& f = e.name;
    if (IsAggregate(f)) return aggregate(e, scope);
    if (f == QLatin1String("pagenumber")) return Value(scope.pageNumber);
    if (f == QLatin1String("totalpagecount") || f == QLatin1String("pagecount")) return Value(scope.pageCount);
    // The day comes from the environment, not from the clock, so both names give the same date
    // throughout a report; the time of day is dropped.
    if (f == QLatin1String("printdate") || f == QLatin1String("currentdate"))
        return Value(LocalDateTime(env_.printDate.date()));
    if (f == QLatin1String("reporttitle")) return Value(env_.title);
    if (f == QLatin1String("iif")) return test(e.args[0], scope) ? eval(e.args[1], scope) : eval(e.args[2], scope);

    std::vector<Value> a;
    a.reserve(e.args.size());
    for (const auto& arg : e.args) a.push_back(eval(arg, scope));
    auto text = [&](size_t i) { return DisplayText(a[i]); };
    auto whole = [&](size_t i) { return wholeArg(a[i]); };

    // The empty value counts as null too, for instance the result of an if without else whose
    // condition is false.
    if (f == QLatin1String("isnull")) return Value(a[0].isNull() || a[0].isEmpty());
    if (f == QLatin1String("trim")) return Value(text(0).trimmed());
    if (f == QLatin1String("ltrim")) {
        QString s = text(0);
        int i = 0;
        while (i < s.size() && s[i].isSpace()) ++i;
        return Value(s.mid(i));
    }
    if (f == QLatin1String("rtrim")) {
        QString s = text(0);
        int n = int(s.size());
        while (n > 0 && s[n - 1].isSpace()) --n;
        return Value(s.left(n));
    }
    if (f == QLatin1String("uppercase") || f == QLatin1String("ucase")) return Value(text(0).toUpper());
    if (f == QLatin1String("lowercase") || f == QLatin1String("lcase")) return Value(text(0).toLower());
    // Negative lengths become 0, because QString::left would return the whole text for them.
    if (f == QLatin1String("left")) return Value(text(0).left(int(std::max<int64_t>(0, whole(1)))));
    if (f == QLatin1String("right")) return Value(text(0).right(int(std::max<int64_t>(0, whole(1)))));
    if (f == QLatin1String("mid")) {
        // Positions start at 1 in formulas and at 0 in Qt, and anything below 1 counts as 1:
        // mid("ABCDE", 2, 3) starts at index 1 and gives "BCD".
        const int start = int(std::max<int64_t>(1, whole(1))) - 1;
        return Value(a.size() > 2 ? text(0).mid(start, int(std::max<int64_t>(0, whole(2)))) : text(0).mid(start));
    }
    if (f == QLatin1String("len") || f == QLatin1String("length")) return Value(int(text(0).size()));
    // indexOf gives -1 when nothing is found, so adding 1 yields 0 for "not found" and a position
    // from 1 otherwise: instr("Report", "PORT") is 3.
    if (f == QLatin1String("instr")) return Value(int(text(0).indexOf(text(1), 0, Qt::CaseInsensitive)) + 1);
    if (f == QLatin1String("replace")) {
        // Qt finds an empty search text at every position and would insert the replacement between
        // all the characters.
        if (text(1).isEmpty()) return Value(text(0));
        return Value(text(0).replace(text(1), text(2), Qt::CaseInsensitive));
    }
    if (f == QLatin1String("space")) return Value(QString(int(std::max<int64_t>(0, whole(0))), QLatin1Char(' ')));
    if (f == QLatin1String("chr")) return Value(QString(QChar(char16_t(whole(0)))));
    if (f == QLatin1String("totext")) {
        if (a.size() == 1) return Value(DisplayText(a[0]));
        // The kind of the second argument decides its meaning: a text is a format, anything else a
        // number of decimals.
        if (a[1].kind() == Value::Kind::Text) return Value(FormatForReport(a[0], text(1)));
        const int decimals = int(whole(1));
        // A blank value prints as nothing, not as a zero with decimals.
        if (a[0].isBlank()) return Value(QString());
        return Value(AsDecimal(a[0]).toItalian(std::max(0, decimals)));
    }
    if (f == QLatin1String("format")) return Value(FormatForReport(a[0], text(1)));
    if (f == QLatin1String("tonumber")) {
        if (a[0].isNumber()) return a[0];
        const auto d = a[0].tryDecimal();
        if (!d) evalError(QStringLiteral("\"%1\" non è un numero").arg(text(0)));
        return Value(*d);
    }
    if (f == QLatin1String("round")) return roundValue(a[0], a.size() > 1 ? int(whole(1)) : 0, Rounding::HalfUp);
    if (f == QLatin1String("truncate")) return roundValue(a[0], a.size() > 1 ? int(whole(1)) : 0, Rounding::TowardZero);
    if (f == QLatin1String("abs")) {
        if (a[0].kind() == Value::Kind::Money) return Value(a[0].toMoney().abs());
        if (a[0].kind() == Value::Kind::Int) return Value(static_cast<long long>(std::llabs(a[0].toInt())));
        return Value(AsDecimal(a[0]).abs());
    }
    if (f == QLatin1String("year") || f == QLatin1String("month") || f == QLatin1String("day")) {
        const QDateTime d = a[0].toDateTime();
        // A value that gives no valid date yields null here and in dateadd and datediff, while
        // date() below raises an error for impossible parts such as 30 February.
        if (!d.isValid()) return Value::null();
        return Value(f == QLatin1String("year") ? d.date().year()
                     : f == QLatin1String("month") ? d.date().month() : d.date().day());
    }
    if (f == QLatin1String("date")) {
        const QDate d(int(whole(0)), int(whole(1)), int(whole(2)));
        if (!d.isValid()) evalError(QStringLiteral("Data non valida"));
        return Value(d);
    }
    if (f == QLatin1String("dateadd")) {
        const QDateTime d = a[2].toDateTime();
        if (!d.isValid()) return Value::null();
        return Value(addToDate(text(0), whole(1), d));
    }
    if (f == QLatin1String("datediff")) {
        const QDateTime x = a[1].toDateTime(), y = a[2].toDateTime();
        if (!x.isValid() || !y.isValid()) return Value::null();
        return Value(static_cast<long long>(dateDiff(text(0), x, y)));
    }
    // The parser refuses names that are not in the function table, so a name added there needs a
    // branch above; without one it parses and fails only here.
    evalError(QStringLiteral("Funzione non disponibile: %1").arg(f));
}

// Chooses the range, then computes the argument for each row in it. Null and empty values are
// skipped and not counted: 10, null and 20 have count 2 and average 15. Nothing is kept between
// calls, so an aggregate shown on each row runs over its range again every time.
Value Evaluator::aggregate(const Expr& e, const EvalScope& scope) const {
    RowRange range{0, scope.rows ? scope.rows->size() : 0};
    if (e.args.size() > 1) {
        // Read from the literal without computing it; the parser accepts only a quoted text as the
        // second argument.
        const QString group = e.args[1]->literal.toText();
        int level = -1;
        for (int i = 0; i < env_.groupNames.size(); ++i)
            if (env_.groupNames[i].compare(group, Qt::CaseInsensitive) == 0) level = i;
        if (level < 0) evalError(QStringLiteral("Gruppo sconosciuto \"%1\"").arg(group));
        // A known group that is not open in this scope leaves the range at the whole report.
        if (level < int(scope.groups.size())) range = scope.groups[size_t(level)];
    } else if (!scope.groups.empty()) {
        range = scope.groups.back();
    }
    const QString& f = e.name;
    EvalScope inner = scope;
    int64_t count = 0;
    Value best;
    // Starting from zero makes the sum of no values 0, whereas average, minimum and maximum of no
    // values are null.
    Value total(0);
    for (int r = range.begin; r < range.end; ++r) {
        inner.row = r;
        const Value v = eval(e.args[0], inner);
        if (v.isNull() || v.isEmpty()) continue;
        ++count;
        if (f == QLatin1String("sum") || f == QLatin1String("average")) {
            total = Arithmetic(Operator::Add, total, v);
        } else if (f == QLatin1String("minimum") || f == QLatin1String("maximum")) {
            // An empty best means no value yet, so the first one is taken without a comparison;
            // later ties keep the earlier value.
            const int c = best.isEmpty() ? 0 : CompareValues(v, best);
            if (best.isEmpty() || (f == QLatin1String("minimum") ? c < 0 : c > 0)) best = v;
        }
    }
    if (f == QLatin1String("count")) return Value(static_cast<long long>(count));
    if (f == QLatin1String("sum")) return total;
    if (f == QLatin1String("average")) {
        if (count == 0) return Value::null();
        return Arithmetic(Operator::Divide, total, Value(static_cast<long long>(count)));
    }
    return best.isEmpty() ? Value::null() : best;
}

namespace {

// Visits the nodes of the tree and of the formulas it refers to, each
// formula once; references deeper than the evaluator follows are not
// followed (computing them is refused anyway).
void VisitWithFormulas(const ExprPtr& root, const QHash<QString, ExprPtr>& formulas,
                       const std::function<void(const Expr&)>& visit) {
    QSet<QString> seenFormulas;
    // Held in a std::function so that the lambda can call itself. depth counts the references
    // followed, not the levels of the tree.
    std::function<void(const ExprPtr&, int)> walk = [&](const ExprPtr& e, int depth) {
        VisitExpr(e, [&](const Expr& n) {
            visit(n);
            if (n.kind == ExprKind::FormulaRef && depth <= kMaxNesting && !seenFormulas.contains(n.name)) {
                // Marked before its tree is walked; otherwise a formula that refers to itself
                // would be entered again from inside.
                seenFormulas.insert(n.name);
                // A name with no formula is passed over here; eval raises the error if the
                // reference is ever computed.
                const auto it = formulas.constFind(n.name);
                if (it != formulas.constEnd()) walk(it.value(), depth + 1);
            }
        });
    };
    walk(root, 0);
}

}  // namespace

// Looks at the tree, not at the outcome: a page function in a branch that is never taken still
// counts.
bool DependsOnPage(const ExprPtr& root, const QHash<QString, ExprPtr>& formulas) {
    bool found = false;
    VisitWithFormulas(root, formulas, [&](const Expr& n) {
        if (n.kind == ExprKind::Call && IsPageFunction(n.name)) found = true;
    });
    return found;
}

void CollectFields(const ExprPtr& root, const QHash<QString, ExprPtr>& formulas,
                   std::vector<FieldRef>& out) {
    VisitWithFormulas(root, formulas, [&](const Expr& n) {
        if (n.kind != ExprKind::Field) return;
        // FieldRef compares without regard to case, so {Orders.Id} and {orders.id} are stored
        // once, in the spelling met first. Fields already in out are kept, so calls for several
        // expressions can build one list.
        FieldRef f{n.table, n.name};
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    });
}

}  // namespace velmarp::reports
