/*
 * Recalculates the figures of a finished invoice file and reports those that don't agree. Reader
 * walks the XML once and gathers, for each body, the lines, funds and summaries that the rules
 * need. CheckLines, CheckSummaries and CheckWithholding then work on those plain records and
 * append to one list of complaints. The file is expected to have passed the schema first, as
 * BuildFatturaXml arranges, because the reader reports no malformed content itself.
 * MissingFundType stands apart: it looks at the document's record while the file is still being
 * written.
 */
#include "ExchangeRules.h"

#include <QXmlStreamReader>
#include <map>
#include <optional>
#include <vector>

#include "XmlFormat.h"

namespace velmarp {
namespace {

const QString kRefused = QStringLiteral("Fattura elettronica non generata: ");

// A rate and, at rate zero, the nature: what a summary gathers.
struct RateKey {
    Decimal8 rate;
    QString natura;
    // Orders by rate and then by nature, as std::map needs to tell keys apart: 0 with N1 and 0
    // with N4 are two entries.
    bool operator<(const RateKey& o) const { return rate != o.rate ? rate < o.rate : natura < o.natura; }
};

// The nature is dropped at any other rate, so a line at 22 that carries a nature still meets the
// summary at 22. Build keys through this function, or equal rates could fall into different
// entries.
RateKey KeyOf(Decimal8 rate, const QString& natura) { return {rate, rate.isZero() ? natura : QString()}; }

// A discount (SC) or surcharge (MG), by percentage or by amount.
struct Adjustment {
    bool surcharge = false;
    // Both fields are optional so that an absent element differs from a zero one. When both are
    // present, Adjusted uses the percentage.
    std::optional<Decimal8> percent;
    std::optional<Decimal8> amount;
};

struct Line {
    QString number;
    // Absent means that the price alone makes the total, whereas a quantity of zero makes an
    // expected total of zero.
    std::optional<Decimal8> quantity;
    Decimal8 price, total, rate;
    QString natura;
    bool withheld = false;  // Ritenuta SI
    std::vector<Adjustment> adjustments;
};

struct Fund {
    Decimal8 amount, rate;
    QString natura;
    bool withheld = false;  // Ritenuta SI
};

struct Summary {
    Decimal8 rate, taxable, tax, rounding;
    QString natura;
};

struct Body {
    std::vector<Line> lines;
    std::vector<Fund> funds;
    std::vector<Summary> summaries;
    bool withholdingData = false;  // DatiRitenuta present
};

// Text that can't be parsed counts as Decimal8() instead of raising an error; digits past the
// eighth decimal are rounded half up.
Decimal8 Number(const QString& text) {
    return Decimal8::parse(text.trimmed().toStdString(), Rounding::HalfUp).value_or(Decimal8());
}

// A number as the user reads it: decimal comma, two decimals at least.
QString Shown(Decimal8 value) { return QString::fromLatin1(FormatNumeroXml(value, 8)).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Rate zero with nature N4 reads "aliquota IVA 0,00% natura N4"; at other rates KeyOf has emptied
// the nature and that part is left out.
QString RateShown(const RateKey& key) {
    QString text = QStringLiteral("aliquota IVA ") + Shown(key.rate) + QLatin1Char('%');
    if (!key.natura.isEmpty()) text += QStringLiteral(" natura ") + key.natura;
    return text;
}

// Each adjustment works on the result of the one before, so the order in the file matters. A price
// of 100 with discounts of 10% and 5% goes to 90 and then 85.5, not 85; a surcharge of 2 after
// them gives 87.5.
Decimal8 Adjusted(Decimal8 value, const std::vector<Adjustment>& adjustments) {
    for (const Adjustment& a : adjustments) {
        if (a.percent) {
            // Multiplying before dividing by 100 keeps the digits that a rounded percentage share
            // would lose.
            const Decimal8 share = multiply<8>(value, *a.percent, Rounding::HalfUp);
            const Decimal8 change = divide<8>(share, Decimal8::fromInt(100), Rounding::HalfUp);
            value = a.surcharge ? value + change : value - change;
        } else if (a.amount) {
            value = a.surcharge ? value + *a.amount : value - *a.amount;
        }
    }
    return value;
}

bool Within(Decimal8 a, Decimal8 b, const char* tolerance) { return (a - b).abs() <= *Decimal8::parse(tolerance); }

// The file's bodies with the elements the rules read.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : xml_(bytes) {}

    std::vector<Body> read() {
        // A parse error also makes atEnd() true, so broken XML ends the loop with the bodies
        // gathered up to that point.
        while (!xml_.atEnd()) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            // name() is the local name, without the namespace prefix, which is why the comparisons
            // below carry none.
            if (token == QXmlStreamReader::StartElement) start(xml_.name().toString());
            else if (token == QXmlStreamReader::EndElement) end();
        }
        return bodies_;
    }

private:
    // Zero gives the innermost open element and one the element around it. While start() runs, the
    // element being started is not yet on the path, so parent() is its container. A path that is
    // too short gives an empty name.
    QString parent(int up = 0) const {
        return path_.size() > up ? path_[path_.size() - 1 - up] : QString();
    }

    void start(const QString& name) {
        const QString in = parent();
        if (name == QLatin1String("FatturaElettronicaBody")) bodies_.emplace_back();
        // Elements ahead of the first body, such as the header, are tracked on the path but not
        // read.
        if (bodies_.empty()) return push(name);
        Body& b = bodies_.back();
        // Opening a group appends an empty record, and leaf() then fills the last one. Values
        // therefore land in the group that is open at the time.
        if (name == QLatin1String("DettaglioLinee")) b.lines.emplace_back();
        else if (name == QLatin1String("DatiCassaPrevidenziale")) b.funds.emplace_back();
        else if (name == QLatin1String("DatiRiepilogo")) b.summaries.emplace_back();
        else if (name == QLatin1String("DatiRitenuta") && in == QLatin1String("DatiGeneraliDocumento"))
            b.withholdingData = true;
        else if (name == QLatin1String("ScontoMaggiorazione") && in == QLatin1String("DettaglioLinee") &&
                 !b.lines.empty())
            b.lines.back().adjustments.emplace_back();
        else if (leaf(b, in, name)) {
            // leaf() has already consumed the end tag, so end() won't be called for this element.
            // Pushing its name would leave the path one level too deep for the rest of the file.
            return;
        }
        push(name);
    }

    void push(const QString& name) { path_.push_back(name); }
    void end() {
        if (!path_.isEmpty()) path_.pop_back();
    }

    // Reads the element when the rules want it; false for any other.
    bool leaf(Body& b, const QString& in, const QString& name) {
        if (in == QLatin1String("DettaglioLinee") && !b.lines.empty()) {
            Line& l = b.lines.back();
            if (name == QLatin1String("NumeroLinea")) l.number = text();
            else if (name == QLatin1String("Quantita")) l.quantity = Number(text());
            else if (name == QLatin1String("PrezzoUnitario")) l.price = Number(text());
            else if (name == QLatin1String("PrezzoTotale")) l.total = Number(text());
            else if (name == QLatin1String("AliquotaIVA")) l.rate = Number(text());
            else if (name == QLatin1String("Natura")) l.natura = text();
            else if (name == QLatin1String("Ritenuta")) l.withheld = text() == QLatin1String("SI");
            else return false;
            return true;
        }
        // The document can have a ScontoMaggiorazione of its own under DatiGeneraliDocumento.
        // Looking at the grandparent keeps that one out of the lines' adjustments.
        if (in == QLatin1String("ScontoMaggiorazione") && parent(1) == QLatin1String("DettaglioLinee") &&
            !b.lines.empty() && !b.lines.back().adjustments.empty()) {
            Adjustment& a = b.lines.back().adjustments.back();
            if (name == QLatin1String("Tipo")) a.surcharge = text() == QLatin1String("MG");
            else if (name == QLatin1String("Percentuale")) a.percent = Number(text());
            else if (name == QLatin1String("Importo")) a.amount = Number(text());
            else return false;
            return true;
        }
        // Fund elements not named here, such as AlCassa, return false; start() pushes them and
        // end() pops them again.
        if (in == QLatin1String("DatiCassaPrevidenziale") && !b.funds.empty()) {
            Fund& f = b.funds.back();
            if (name == QLatin1String("ImportoContributoCassa")) f.amount = Number(text());
            else if (name == QLatin1String("AliquotaIVA")) f.rate = Number(text());
            else if (name == QLatin1String("Natura")) f.natura = text();
            else if (name == QLatin1String("Ritenuta")) f.withheld = text() == QLatin1String("SI");
            else return false;
            return true;
        }
        if (in == QLatin1String("DatiRiepilogo") && !b.summaries.empty()) {
            Summary& s = b.summaries.back();
            if (name == QLatin1String("AliquotaIVA")) s.rate = Number(text());
            else if (name == QLatin1String("Natura")) s.natura = text();
            else if (name == QLatin1String("ImponibileImporto")) s.taxable = Number(text());
            else if (name == QLatin1String("Imposta")) s.tax = Number(text());
            else if (name == QLatin1String("Arrotondamento")) s.rounding = Number(text());
            else return false;
            return true;
        }
        return false;
    }

    // Leaves the reader on the element's end tag, so the next readNext() moves past it.
    QString text() { return xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed(); }

    QXmlStreamReader xml_;
    QStringList path_;
    std::vector<Body> bodies_;
};

// A price of 10 with a 10% discount and quantity 3 gives a unit of 9 and an expected 27.00: a
// PrezzoTotale of 27.01 passes, 27.02 is reported. The discounted unit price is not rounded to
// cents before it is multiplied.
void CheckLines(const Body& b, QStringList& out) {
    for (const Line& l : b.lines) {
        const Decimal8 unit = Adjusted(l.price, l.adjustments);
        const Decimal8 expected =
            l.quantity ? multiply<8>(unit, *l.quantity, Rounding::HalfUp) : unit;
        if (!Within(expected, l.total, "0.01"))
            out << kRefused + QStringLiteral("linea %1, 2.2.1.11 <PrezzoTotale> non calcolato secondo le regole "
                                             "definite nelle specifiche tecniche (codice 00423): PrezzoUnitario %2 "
                                             "per Quantita %3, con sconti e maggiorazioni, dà %4; PrezzoTotale "
                                             "indicato %5.")
                                  .arg(l.number, Shown(l.price), l.quantity ? Shown(*l.quantity) : QStringLiteral("1"),
                                       Shown(expected), Shown(l.total));
    }
}

void CheckSummaries(const Body& b, QStringList& out) {
    std::map<RateKey, Decimal8> used;  // the lines' and the fund's amounts by rate
    // The first use of a key creates its entry, and lines and funds of the same rate add up in it.
    for (const Line& l : b.lines) used[KeyOf(l.rate, l.natura)] += l.total;
    for (const Fund& f : b.funds) used[KeyOf(f.rate, f.natura)] += f.amount;
    std::map<RateKey, Decimal8> summed;  // the summaries' taxable less their rounding
    // Several summaries with the same key are added together. A taxable amount of 100.40 with a
    // rounding of 0.40 counts as 100.00, the figure the lines should reach.
    for (const Summary& s : b.summaries) summed[KeyOf(s.rate, s.natura)] += s.taxable - s.rounding;
    // Looks for rates in use that have no summary. Such a key isn't in `summed`, so the next loop
    // doesn't report it a second time.
    for (const auto& [key, amount] : used)
        if (!summed.count(key))
            out << kRefused + QStringLiteral("2.2.2 <DatiRiepilogo> non presente in corrispondenza di almeno un "
                                             "valore di 2.1.1.7.5 <AliquotaIVA> o 2.2.1.12 <AliquotaIVA> (codice "
                                             "00419): manca il riepilogo per %1.")
                                  .arg(RateShown(key));
    for (const auto& [key, taxable] : summed) {
        // A summary whose rate no line or fund uses is compared with Decimal8(), so it is reported
        // as a wrong taxable amount once it is more than 1 away.
        const Decimal8 expected = used.count(key) ? used.at(key) : Decimal8();
        if (!Within(expected, taxable, "1"))
            out << kRefused + QStringLiteral("%1, 2.2.2.5 <ImponibileImporto> non calcolato secondo le regole "
                                             "definite nelle specifiche tecniche (codice 00422): le linee e il "
                                             "contributo cassa sommano %2, il riepilogo indica %3.")
                                  .arg(RateShown(key), Shown(expected), Shown(taxable));
    }
    // The tax is checked on each summary as written, not on the sums by key: a taxable amount of
    // 100 at 22 expects 22.00, and 22.01 still passes.
    for (const Summary& s : b.summaries) {
        const Decimal8 expected =
            divide<8>(multiply<8>(s.taxable, s.rate, Rounding::HalfUp), Decimal8::fromInt(100), Rounding::HalfUp);
        if (!Within(expected, s.tax, "0.01"))
            out << kRefused + QStringLiteral("%1, 2.2.2.6 <Imposta> non calcolato secondo le regole definite nelle "
                                             "specifiche tecniche (codice 00421): ImponibileImporto %2 per "
                                             "AliquotaIVA dà %3; Imposta indicata %4.")
                                  .arg(RateShown(KeyOf(s.rate, s.natura)), Shown(s.taxable), Shown(expected),
                                       Shown(s.tax));
    }
}

// Withholding declared on a line or on the fund needs the document's
// withholding data.
void CheckWithholding(const Body& b, QStringList& out) {
    if (b.withholdingData) return;
    for (const Line& l : b.lines)
        if (l.withheld) {
            out << kRefused + QStringLiteral("2.1.1.5 <DatiRitenuta> non presente a fronte di almeno un blocco 2.2.1 "
                                             "<DettaglioLinee> con 2.2.1.13 <Ritenuta> uguale a SI (codice 00411): "
                                             "linea %1.")
                                  .arg(l.number);
            // One complaint covers the lines of a body, naming the first that declares
            // withholding; the funds below are still checked and have a code of their own.
            break;
        }
    for (const Fund& f : b.funds)
        if (f.withheld) {
            out << kRefused + QStringLiteral("2.1.1.5 <DatiRitenuta> non presente a fronte di 2.1.1.7.6 <Ritenuta> "
                                             "uguale a SI (codice 00415).");
            break;
        }
}

}  // namespace

// A type made of blanks counts as missing. A document with no contribution needs no type and gives
// an empty answer.
QString MissingFundType(const DocRecord& doc) {
    if (doc.CassaImporto.isZero() || !doc.CassaTipo.trimmed().isEmpty()) return QString();
    return QStringLiteral("Tipologia Cassa previdenziale di appartenenza non specificata: il documento ha un "
                          "contributo previdenziale, che la fattura elettronica riporta con il tipo della cassa. "
                          "Impostare il campo \"Tipo Cassa\" in anagrafica Azienda e ripetere l'esportazione.");
}

QStringList ArithmeticComplaints(const QByteArray& fileBytes) {
    QStringList out;
    // read() returns its vector by value, which lets the loop go on using it after the temporary
    // Reader is gone. A reference into the reader would be left dangling.
    for (const Body& b : Reader(fileBytes).read()) {
        CheckLines(b, out);
        CheckSummaries(b, out);
        CheckWithholding(b, out);
    }
    return out;
}

}  // namespace velmarp
