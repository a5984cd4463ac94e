/*
 * Turns the text of a formula into an expression tree in one pass, looking one token ahead.
 * advance reads the next token into tok_, and the grammar methods, one for each level of
 * precedence from "or" down to single operands, test it and call one another. Each of them starts
 * with tok_ on the first token of its construct and leaves it on the first token after it. Every
 * node is built through make, which tracks the tree's depth. Any error throws, so a caller gets a
 * whole tree or none.
 */
#include "engine/ExpressionParser.h"

#include <algorithm>

#include "core/LocalDateTime.h"
#include "engine/FunctionTable.h"
#include "engine/ReportError.h"

namespace velmarp::reports {
namespace {

// Ident covers function names as well as words such as "if", "and" and "mod"; the grammar, not the
// tokenizer, tells them apart.
enum class Tok { End, Number, String, Date, Field, Formula, Ident, Symbol };

struct Token {
    Tok kind = Tok::End;
    QString text;   // identifier (as written), symbol, string content, field/formula body
    Value value;    // Number, String, Date
    // Where the token begins, counted from 0; fail adds 1 for the reader.
    int pos = 0;
};

// Serves for one parse. It keeps a reference to the text, which must outlive it, while the tree it
// returns holds its own copies.
class Parser {
public:
    // Reads the first token at once, since parseAll and the grammar expect tok_ to be filled; a
    // bad first character therefore throws from here.
    Parser(const QString& text, const QString& what) : s_(text), what_(what) { advance(); }

    ExprPtr parseAll() {
        if (tok_.kind == Tok::End) fail(QStringLiteral("formula vuota"));
        ExprPtr e = parseExpr();
        // The grammar stops at the first token it cannot use, so without this check "1 2" would
        // pass as 1.
        if (tok_.kind != Tok::End) fail(QStringLiteral("testo inatteso \"%1\"").arg(tok_.text));
        return e;
    }

private:
    const QString& s_;
    QString what_;
    int i_ = 0;
    Token tok_;
    // Counts the recursion of the parser itself. The depth limit in make cannot replace it:
    // brackets and a leading plus make no node, and the stack is used on the way down, before any
    // node exists.
    int nesting_ = 0;

    // Held while a construct parses what it contains (a bracket, an operand
    // of a prefix operator, a condition, a call's arguments).
    struct Nested {
        explicit Nested(Parser& p) : p_(p) {
            // The whole formula takes the first level, so 63 brackets around a number are accepted
            // and 64 are not.
            if (++p_.nesting_ > kMaxNesting)
                p_.fail(QStringLiteral("formula annidata oltre %1 livelli").arg(kMaxNesting));
        }
        ~Nested() { --p_.nesting_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        Parser& p_;
    };

    // Without a position the error points at the current token. Callers that have already moved
    // past the culprit pass the position they saved.
    [[noreturn]] void fail(const QString& why, int pos = -1) const {
        const int at = pos < 0 ? tok_.pos : pos;
        throw ReportError(kFormulaSyntax, QStringLiteral("Errore nella %1: %2 (posizione %3)")
                                              .arg(what_, why)
                                              .arg(at + 1));
    }

    // ---- tokens -------------------------------------------------------------
    void skipBlanks() {
        // Goes round again after a comment, since blanks or another comment may follow. The
        // comment stops at its newline, which the next round skips as a space.
        for (;;) {
            while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
            if (i_ + 1 < s_.size() && s_[i_] == QLatin1Char('/') && s_[i_ + 1] == QLatin1Char('/')) {
                while (i_ < s_.size() && s_[i_] != QLatin1Char('\n')) ++i_;
                continue;
            }
            return;
        }
    }

    // Replaces tok_ with the token that starts at i_ and leaves i_ just after it. At the end of
    // the text the fresh token keeps its kind End, and further calls give End again.
    void advance() {
        skipBlanks();
        tok_ = Token{};
        tok_.pos = i_;
        if (i_ >= s_.size()) return;
        const QChar c = s_[i_];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) return readString(c);
        if (c == QLatin1Char('{')) return readBraces();
        if (c == QLatin1Char('#')) return readDate();
        // A point starts a number only if a digit follows, as in .5. A sign is not part of the
        // number; parseUnary handles it.
        if (c.isDigit() || (c == QLatin1Char('.') && i_ + 1 < s_.size() && s_[i_ + 1].isDigit()))
            return readNumber();
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == QLatin1Char('_'))) ++i_;
            tok_.kind = Tok::Ident;
            tok_.text = s_.mid(start, i_ - start);
            return;
        }
        // Tried before the single characters, or "<=" would be read as "<" followed by "=".
        static const char* const two[] = {"<>", "<=", ">="};
        for (const char* t : two) {
            if (s_.mid(i_, 2) == QLatin1String(t)) {
                tok_.kind = Tok::Symbol;
                tok_.text = QLatin1String(t);
                i_ += 2;
                return;
            }
        }
        if (QStringLiteral("+-*/&=<>(),").contains(c)) {
            tok_.kind = Tok::Symbol;
            tok_.text = c;
            ++i_;
            return;
        }
        fail(QStringLiteral("carattere non ammesso \"%1\"").arg(c), i_);
    }

    // Either quote mark opens a text and only the same one closes it, so "l'importo" needs no
    // doubling inside double quotes.
    void readString(QChar quote) {
        const int start = i_++;
        QString out;
        for (;;) {
            // Reported at the opening quote, because by now the rest of the formula has been
            // swallowed.
            if (i_ >= s_.size()) fail(QStringLiteral("testo tra virgolette non chiuso"), start);
            if (s_[i_] == quote) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {  // doubled quote: one quote
                    out += quote;
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            out += s_[i_++];
        }
        tok_.kind = Tok::String;
        tok_.value = Value(out);
    }

    void readBraces() {
        const int start = i_;
        // The body runs to the first closing brace whatever it contains, so names may hold spaces
        // and signs that are not allowed elsewhere.
        const int close = s_.indexOf(QLatin1Char('}'), i_);
        if (close < 0) fail(QStringLiteral("parentesi graffa non chiusa"), start);
        const QString body = s_.mid(i_ + 1, close - i_ - 1).trimmed();
        i_ = close + 1;
        if (body.startsWith(QLatin1Char('@'))) {
            tok_.kind = Tok::Formula;
            tok_.text = body.mid(1).trimmed();
            if (tok_.text.isEmpty()) fail(QStringLiteral("nome di formula mancante"), start);
            return;
        }
        const int dot = body.indexOf(QLatin1Char('.'));
        // Refuses a body with no point, with nothing before the first one or with a point as its
        // only one at the end, so parsePrimary can split at the first point without checking
        // again.
        if (dot <= 0 || dot == body.size() - 1)
            fail(QStringLiteral("campo \"{%1}\" senza tabella e nome").arg(body), start);
        tok_.kind = Tok::Field;
        tok_.text = body;
    }

    void readDate() {
        const int start = i_;
        const int close = s_.indexOf(QLatin1Char('#'), i_ + 1);
        if (close < 0) fail(QStringLiteral("data non chiusa da #"), start);
        const QString body = s_.mid(i_ + 1, close - i_ - 1).trimmed();
        i_ = close + 1;
        // The stored form is tried first, then day/month/year, so a text such as #05/03/2024# that
        // reaches the second attempt is 5 March.
        QDateTime dt = ParseStoredDateTime(body);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(body, QStringLiteral("dd/MM/yyyy"));
            if (d.isValid()) dt = LocalDateTime(d);
        }
        if (!dt.isValid()) fail(QStringLiteral("data non valida #%1#").arg(body), start);
        tok_.kind = Tok::Date;
        tok_.value = Value(dt);
    }

    // Takes digits and at most one point: "1.2.3" becomes 1.2 and then .3, which parseAll refuses
    // as unexpected text.
    void readNumber() {
        const int start = i_;
        while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
        bool decimal = false;
        if (i_ < s_.size() && s_[i_] == QLatin1Char('.')) {
            decimal = true;
            ++i_;
            while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
        }
        const QString text = s_.mid(start, i_ - start);
        tok_.kind = Tok::Number;
        if (!decimal) {
            bool ok = false;
            // A whole number too large for 64 bits is not refused here but goes on to the decimal
            // parse below.
            const qlonglong n = text.toLongLong(&ok);
            if (ok) {
                tok_.value = Value(n);
                return;
            }
        }
        const auto d = Decimal8::parse(text.toStdString(), Rounding::HalfUp);
        if (!d) fail(QStringLiteral("numero non valido %1").arg(text), start);
        tok_.value = Value(*d);
    }

    bool isSymbol(const char* sym) const {
        return tok_.kind == Tok::Symbol && tok_.text == QLatin1String(sym);
    }
    bool isKeyword(const char* kw) const {
        return tok_.kind == Tok::Ident && tok_.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    void expectSymbol(const char* sym) {
        if (!isSymbol(sym)) fail(QStringLiteral("atteso \"%1\"").arg(QLatin1String(sym)));
        advance();
    }

    // ---- grammar -------------------------------------------------------------
    ExprPtr make(Expr e) const {
        // Operands are built before the node that holds them, so their depths are final. Each
        // further operand of a chain adds one level: "a or b or c" has depth 3.
        for (const ExprPtr& a : e.args) e.depth = std::max(e.depth, a->depth + 1);
        // Chains are read by loops that do not raise nesting_, so their length has to be limited
        // here.
        if (e.depth > kMaxFormulaDepth)
            fail(QStringLiteral("formula troppo lunga: oltre %1 operazioni concatenate").arg(kMaxFormulaDepth));
        return std::make_shared<const Expr>(std::move(e));
    }
    ExprPtr binary(Operator op, ExprPtr a, ExprPtr b) {
        Expr e;
        e.kind = ExprKind::Binary;
        e.op = op;
        e.args = {std::move(a), std::move(b)};
        return make(std::move(e));
    }
    ExprPtr unary(Operator op, ExprPtr a) {
        Expr e;
        e.kind = ExprKind::Unary;
        e.op = op;
        e.args = {std::move(a)};
        return make(std::move(e));
    }

    // The only place that accepts "if", reached at the start of a formula, a bracket, an argument
    // or a part of another if. Each part is a full expression: "if a then b else c + 1" adds 1 to
    // c only, and an else belongs to the nearest if still open.
    ExprPtr parseExpr() {
        const Nested nested(*this);
        if (isKeyword("if")) {
            advance();
            ExprPtr cond = parseExpr();
            if (!isKeyword("then")) fail(QStringLiteral("atteso \"then\""));
            advance();
            ExprPtr yes = parseExpr();
            ExprPtr no;
            if (isKeyword("else")) {
                advance();
                no = parseExpr();
            } else {
                // Keeps the arguments at three, which the evaluator relies on when the condition
                // is false.
                no = make(Expr{});  // no else: the empty value
            }
            Expr e;
            e.kind = ExprKind::IfThenElse;
            e.args = {cond, yes, no};
            return make(std::move(e));
        }
        return parseOr();
    }

    // The loosest operator, so "a or b and c" is a or (b and c). The loop, like those of the
    // levels below, groups from the left.
    ExprPtr parseOr() {
        ExprPtr left = parseAnd();
        while (isKeyword("or")) {
            advance();
            left = binary(Operator::Or, left, parseAnd());
        }
        return left;
    }

    ExprPtr parseAnd() {
        ExprPtr left = parseNot();
        while (isKeyword("and")) {
            advance();
            left = binary(Operator::And, left, parseNot());
        }
        return left;
    }

    // Sits above comparisons, so "not a = b" negates the whole comparison. It calls itself for
    // "not not a", which is why it holds a Nested.
    ExprPtr parseNot() {
        if (isKeyword("not")) {
            advance();
            const Nested nested(*this);
            return unary(Operator::Not, parseNot());
        }
        return parseComparison();
    }

    // Takes one comparison at most: in "a < b < c" the second "<" is left over and ends as an
    // error, unless brackets are used.
    ExprPtr parseComparison() {
        ExprPtr left = parseConcat();
        static const std::pair<const char*, Operator> ops[] = {
            {"=", Operator::Equal},     {"<>", Operator::NotEqual},    {"<", Operator::Less},
            {"<=", Operator::LessEqual}, {">", Operator::Greater}, {">=", Operator::GreaterEqual}};
        for (const auto& [sym, op] : ops) {
            if (isSymbol(sym)) {
                advance();
                return binary(op, left, parseConcat());
            }
        }
        return left;
    }

    // Looser than plus and minus, so "N. " & 2 + 3 joins the text to the sum 5.
    ExprPtr parseConcat() {
        ExprPtr left = parseAdditive();
        while (isSymbol("&")) {
            advance();
            left = binary(Operator::Concat, left, parseAdditive());
        }
        return left;
    }

    // Grouping from the left matters for minus: 10 - 4 - 3 is (10 - 4) - 3 = 3.
    ExprPtr parseAdditive() {
        ExprPtr left = parseMultiplicative();
        for (;;) {
            if (isSymbol("+")) {
                advance();
                left = binary(Operator::Add, left, parseMultiplicative());
            } else if (isSymbol("-")) {
                advance();
                left = binary(Operator::Subtract, left, parseMultiplicative());
            } else {
                return left;
            }
        }
    }

    // mod ranks with times and divide, so 7 mod 4 * 2 is (7 mod 4) * 2 = 6.
    ExprPtr parseMultiplicative() {
        ExprPtr left = parseUnary();
        for (;;) {
            if (isSymbol("*")) {
                advance();
                left = binary(Operator::Multiply, left, parseUnary());
            } else if (isSymbol("/")) {
                advance();
                left = binary(Operator::Divide, left, parseUnary());
            } else if (isKeyword("mod")) {
                advance();
                left = binary(Operator::Modulo, left, parseUnary());
            } else {
                return left;
            }
        }
    }

    // Binds tighter than the binary operators, so -2 * 3 is (-2) * 3. There are no negative
    // literals: -2 is a Negate node over 2.
    ExprPtr parseUnary() {
        if (isSymbol("-")) {
            advance();
            const Nested nested(*this);
            return unary(Operator::Negate, parseUnary());
        }
        if (isSymbol("+")) {
            advance();
            const Nested nested(*this);
            // A leading plus leaves no trace in the tree.
            return parseUnary();
        }
        return parsePrimary();
    }

    ExprPtr parsePrimary() {
        Expr e;
        switch (tok_.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date:
            e.kind = ExprKind::Literal;
            e.literal = tok_.value;
            advance();
            return make(std::move(e));
        case Tok::Field: {
            // Splits at the first point, as readBraces checked: in {a.b.c} the table is "a" and
            // the field "b.c".
            const int dot = tok_.text.indexOf(QLatin1Char('.'));
            e.kind = ExprKind::Field;
            e.table = tok_.text.left(dot).trimmed();
            e.name = tok_.text.mid(dot + 1).trimmed();
            advance();
            return make(std::move(e));
        }
        case Tok::Formula:
            e.kind = ExprKind::FormulaRef;
            e.name = tok_.text;
            advance();
            return make(std::move(e));
        case Tok::Symbol:
            if (isSymbol("(")) {
                advance();
                ExprPtr inner = parseExpr();
                expectSymbol(")");
                // Brackets make no node of their own; the shape of the tree already holds the
                // grouping.
                return inner;
            }
            fail(QStringLiteral("simbolo inatteso \"%1\"").arg(tok_.text));
        case Tok::Ident:
            return parseIdentifier();
        case Tok::End:
            fail(QStringLiteral("formula incompleta"));
        }
        fail(QStringLiteral("formula non valida"));
    }

    ExprPtr parseIdentifier() {
        const QString word = tok_.text.toLower();
        // Saved now because the errors about arguments come after the whole call has been read,
        // when tok_ is far past the name.
        const int at = tok_.pos;
        if (word == QLatin1String("true") || word == QLatin1String("false")) {
            Expr e;
            e.literal = Value(word == QLatin1String("true"));
            advance();
            return make(std::move(e));
        }
        // Any other word met where an operand is expected is looked up as a function.
        const FunctionInfo* f = FindFunction(word);
        if (!f) fail(QStringLiteral("funzione sconosciuta \"%1\"").arg(tok_.text), at);
        advance();
        Expr e;
        e.kind = ExprKind::Call;
        e.name = word;
        // The brackets are optional, so a bare name is a call with no arguments; the count below
        // decides whether that is enough.
        if (isSymbol("(")) {
            advance();
            if (!isSymbol(")")) {
                for (;;) {
                    // After a comma another expression is required, so a trailing comma fails at
                    // the closing bracket.
                    e.args.push_back(parseExpr());
                    if (!isSymbol(",")) break;
                    advance();
                }
            }
            expectSymbol(")");
        }
        const int n = int(e.args.size());
        // The evaluator indexes the arguments without checking their number, so the limits in the
        // function table must match what it reads.
        if (n < f->minArgs || n > f->maxArgs)
            fail(QStringLiteral("numero di argomenti errato per %1").arg(word), at);
        // The group must be known without computing anything, since the evaluator takes its name
        // straight from the literal.
        if (IsAggregate(word) && n == 2 &&
            (e.args[1]->kind != ExprKind::Literal || e.args[1]->literal.kind() != Value::Kind::Text))
            fail(QStringLiteral("il gruppo di %1 va indicato con il suo nome tra virgolette").arg(word), at);
        return make(std::move(e));
    }
};

}  // namespace

// The parser is a temporary that lives until the end of this statement, so its reference to the
// text stays valid for the whole parse.
ExprPtr ParseExpression(const QString& text, const QString& what) {
    return Parser(text, what).parseAll();
}

}  // namespace velmarp::reports
