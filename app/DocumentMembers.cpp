/*
 * Makes the document engines callable by name with a list of loosely typed arguments. Registration
 * wraps each member, so that a call without an open company answers an empty value; otherwise the
 * call gets a context built from the session at that moment. The member reads its arguments by
 * position, calls the engine and packs the answer as a variant. What an engine hands back by
 * reference is returned in a list after the result code, since the caller's own variables are out
 * of reach.
 */
#include "DocumentMembers.h"

#include <QVariantMap>

#include "KeyRights.h"
#include "accounting/CausaleContabile.h"
#include "admin/DocRenumber.h"
#include "app/cApplication.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "counters/DocumentCounters.h"
#include "duedates/DueDateGeneration.h"
#include "files/FileError.h"
#include "lookups/ArticleCodes.h"
#include "lookups/WithholdingCodes.h"
#include "prices/ArticlePrice.h"
#include "prices/PriceLists.h"
#include "print/DocPrint.h"
#include "records/DocumentRights.h"
#include "send/DocSendState.h"
#include "session/Session.h"
#include "stock/StockBalance.h"
#include "stock/StockLedger.h"

namespace velmarp {

namespace {

using Args = QVariantList;
using Member = std::function<QVariant(const documents::DocumentContext&, const Args&)>;

// A member that needs the open company: nothing while none is open.
cApplication::Member WithCompany(Session& session, Member member) {
    // The connection is tested at each call, not at registration, so members can be registered
    // before any company is open and keep working after a change of company. The session is held
    // by reference and must outlive them.
    return [&session, member = std::move(member)](const Args& arguments) -> QVariant {
        if (!session.app().cnn) return {};
        return member(DocumentsOf(session), arguments);
    };
}

// The members that write hold the session to its level on the documents
// keys, as the editor is held: the stored document's type key, else the key
// of every type. Refused, they write nothing and answer the refusal (after
// telling it under `title`).
const QString kEveryTypeKey = documents::DocumentTypeKey(QStringLiteral("0"));
const QString kRecalcTitle = QStringLiteral("Ricalcolo documento");
const QString kStockTitle = QStringLiteral("Aggiornamento magazzino");
// What a counter answers when it hands out no number.
constexpr qlonglong kNoNumber = -1;

// Asks for the right on the stored document's own type, not on a type the caller names. When no
// key is found for the document, the key of every type decides.
bool mayWriteDocument(const documents::DocumentContext& ctx, int esercizio, long long numero, const QString& title) {
    const QString key = documents::StoredDocumentKey(ctx.connection, esercizio, numero);
    return host::CheckMayWrite(key.isEmpty() ? kEveryTypeKey : key, title);
}

// A counter call that takes or gives back a number writes; a peek does not.
bool mayUseCounter(const QVariant& mode, const QString& key) {
    // The mode is tested first, so a peek is answered without asking for any right and without a
    // refusal being shown.
    return documents::CounterMode(mode.toInt()) == documents::CounterMode::Peek ||
           host::CheckMayWrite(key, QStringLiteral("Numerazione automatica documenti"));
}

// Numbers reach the members as the extensions pass them (doubles, integers, texts).
Decimal8 decimalOf(const QVariant& v) {
    // Text goes through the text conversion and is not turned into a double first, which would
    // cost exactness. Anything else passes through double; a missing argument becomes 0.
    return v.typeId() == QMetaType::QString ? Value(v.toString()).toDecimal() : Value(v.toDouble()).toDecimal();
}
// Amounts leave as doubles, the exact decimals being kept only inside the engines.
QVariant number(Decimal8 d) { return d.toDouble(); }
QVariant number(Money m) { return m.toDouble(); }

// The field of a row map, whatever the spelling of its name.
QString keyOf(const QVariantMap& row, const QString& field) {
    // Answers the spelling the row itself uses, so a later insert replaces that entry and does not
    // add a second one. For a row holding "quantita", asking for "Quantita" gives "quantita"; a
    // field the row lacks comes back as asked and is added under that name.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0) return it.key();
    return field;
}

// A flat list: six fixed values, then a quantity and a percentage for each break, then the
// contract flag. With two breaks it has 6 + 4 + 1 = 11 values and the flag is at index 10, so
// callers must find the flag as the last value and not at a fixed index.
QVariant listHeader(const documents::PriceListHeader& h) {
    QVariantList v{h.Codice, h.Descrizione, h.CodVal, number(h.Cambio), h.ValidoDal, h.ValidoAl};
    for (const documents::QuantityBreak& b : h.breaks) v << number(b.quantity) << number(b.percent);
    v << h.flgContratto;
    return v;
}

// RecalcDocRiga: the row map with its amounts filled, as a stored row is.
QVariantMap recalcRow(const documents::DocumentContext& ctx, QVariantMap row, Decimal8 cambio, int decimals) {
    // Reads through the row's own spelling; a field the row lacks gives an empty value, which
    // counts as 0 in an amount.
    const auto get = [&](const char* field) { return row.value(keyOf(row, QString::fromLatin1(field))); };
    documents::WithholdingCodes codes(ctx.connection);
    // The withholding code is passed apart from the amounts because it is text and must not go
    // through the decimal conversion.
    const documents::RowAmountInputs in = documents::ReadRowAmountInputs(
        [&](const char* field) { return Value(decimalOf(get(field))); }, get("CodRit").toString(), codes);
    // Only the calculated fields are written back; other entries of the row stay as the caller
    // passed them. The row is a copy, so the caller sees the amounts only in the answer.
    for (const auto& [name, value] : documents::RowAmountFields(in, documents::CalcDocRiga(in, cambio, decimals)))
        row.insert(keyOf(row, QString::fromLatin1(name)), value.toDouble());
    return row;
}

}  // namespace

// Needs an open company, because the connection is dereferenced without a test; WithCompany makes
// that test before calling. An empty company currency falls back to EUR, so the engines do not get
// an empty code.
documents::DocumentContext DocumentsOf(Session& session) {
    cApplication& app = session.app();
    return documents::DocumentContext{*app.cnn, session.session().UserName, session.session().IDPC,
                                      app.context().CodValuta.isEmpty() ? QStringLiteral("EUR") : app.context().CodValuta,
                                      app.context().Esercizio};
}

void RegisterDocumentMembers(Session& session) {
    cApplication& app = session.app();
    // Registers a member only in its wrapped form, so its code may rely on an open connection.
    const auto add = [&](const char* name, Member member) {
        app.registerMember(QString::fromLatin1(name), WithCompany(session, std::move(member)));
    };
    using Ctx = documents::DocumentContext;
    // Of the whole accounting cause only its Tipo is answered.
    add("GetAutomatismo", [](const Ctx& ctx, const Args& a) {
        return QVariant(collections::GetCausaleContabile(ctx, a.value(0).toString()).Tipo);
    });

    // Counters.
    add("GetNewRegNumber", [](const Ctx& ctx, const Args& a) {
        // Registration numbers are not tied to a document type here, so the key of every type is
        // asked. A refusal answers -1, which callers must tell from a number.
        if (!mayUseCounter(a.value(0), kEveryTypeKey)) return QVariant(kNoNumber);
        return QVariant(documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode(a.value(0).toInt()),
                                                                    a.value(1).toInt(), a.value(2).toString(),
                                                                    a.value(3).toLongLong()));
    });
    add("GetNewDocNumber", [](const Ctx& ctx, const Args& a) {
        // Document numbers are counted by type, so the right is asked on the type in the third
        // argument.
        if (!mayUseCounter(a.value(0), documents::DocumentTypeKey(a.value(2).toString()))) return QVariant(kNoNumber);
        return QVariant(documents::RecuperoNuovoNumeroDocumento(ctx, documents::CounterMode(a.value(0).toInt()),
                                                                a.value(1).toInt(), a.value(2).toString(),
                                                                a.value(3).toString(), a.value(4).toLongLong()));
    });
    add("DocCheckNumber", [](const Ctx& ctx, const Args& a) {
        return QVariant(documents::ControlloNumeroDocumento(ctx, a.value(0).toInt(), a.value(1).toString(),
                                                            a.value(2).toString(), a.value(3).toLongLong()));
    });

    // Prices and price lists.
    add("GetListinoCliente", [](const Ctx& ctx, const Args& a) {
        // The list code goes in with the caller's value and comes back beside the result, whatever
        // the result is.
        QString codLis = a.value(1).toString();
        const int result = documents::GetListinoCliente(ctx, a.value(0).toString(), codLis);
        return QVariant(QVariantList{result, codLis});
    });
    add("GetListino", [](const Ctx& ctx, const Args& a) {
        const std::optional<documents::PriceListHeader> h = documents::GetListino(ctx, a.value(0).toString());
        // Both answers have a code and then a list, so the caller can unpack them the same way: 0
        // with the header's values, or -1 with a list holding one empty value.
        return QVariant(h ? QVariantList{0, listHeader(*h)} : QVariantList{-1, QVariant(QVariantList{QVariant()})});
    });
    add("GetPrezzoListino", [](const Ctx& ctx, const Args& a) {
        // Price and discount start from the caller's values, so what the engine leaves alone comes
        // back as it went in, apart from the conversion to decimal.
        Decimal8 price = decimalOf(a.value(3)), discount = decimalOf(a.value(4));
        const int result = documents::GetPrezzoListino(ctx, a.value(0).toString(), a.value(1).toString(),
                                                       decimalOf(a.value(2)), price, discount);
        return QVariant(QVariantList{result, number(price), number(discount)});
    });
    add("ArticoliGetPrezzo", [](const Ctx& ctx, const Args& a) {
        return number(documents::ArticoliGetPrezzo(ctx, a.value(0).toString(), a.value(1).toString(),
                                                   a.value(2).toString(), a.value(3).toInt(), a.value(4).toString()));
    });

    // Currencies and the stored-document calculations.
    add("GetCambio", [](const Ctx& ctx, const Args& a) {
        Decimal8 rate = decimalOf(a.value(1));
        const int result = documents::GetCambio(ctx, a.value(0).toString(), rate);
        return QVariant(QVariantList{result, number(rate)});
    });
    add("GetCurrencyFormat", [](const Ctx& ctx, const Args& a) {
        // The symbol starts as the caller's text and is returned last, after the format and the
        // number of decimals.
        QString symbol = a.value(2).toString();
        const documents::CurrencyFormat f = documents::GetCurrencyFormat(ctx, a.value(0).toString(), &symbol);
        return QVariant(QVariantList{f.format, f.decimals, symbol});
    });
    add("GetCurrencyByEser", [](const Ctx& ctx, const Args& a) {
        QString codVal = a.value(1).toString();
        const int result = documents::GetCurrencyByEser(ctx, a.value(0).toInt(), codVal);
        return QVariant(QVariantList{result, codVal});
    });
    add("RecalcDocRiga", [](const Ctx& ctx, const Args& a) {
        // Asks for no right to write, since it works on the row map passed in and not on a stored
        // document.
        return QVariant(recalcRow(ctx, a.value(0).toMap(), decimalOf(a.value(1)), a.value(2).toInt()));
    });
    add("RecalcDocTotals", [](const Ctx& ctx, const Args& a) {
        // A refusal has the same shape as a normal answer: the error code, then the total the
        // caller passed in, untouched.
        if (!mayWriteDocument(ctx, a.value(0).toInt(), a.value(1).toLongLong(), kRecalcTitle))
            return QVariant(QVariantList{int(ErrPermissionDenied), a.value(2)});
        Money total;
        const int result = documents::RecalcDocTotals(ctx, a.value(0).toInt(), a.value(1).toLongLong(), total);
        // The new total is handed out only with result 0. On any other result the caller gets back
        // its own value, not a zero or half-made total.
        return QVariant(QVariantList{result, result == 0 ? number(total) : a.value(2)});
    });
    add("DocRecalc", [](const Ctx& ctx, const Args& a) {
        if (!mayWriteDocument(ctx, a.value(0).toInt(), a.value(1).toLongLong(), kRecalcTitle))
            return QVariant(int(ErrPermissionDenied));
        return QVariant(documents::DocRecalc(ctx, a.value(0).toInt(), a.value(1).toLongLong()));
    });

    // Stock.
    add("DocAggiornaMagazzino", [](const Ctx& ctx, const Args& a) {
        // (Esercizio, NumReg, TipoDoc, DocSegno, DoTransaction): the rows say their type.
        if (!mayWriteDocument(ctx, a.value(0).toInt(), a.value(1).toLongLong(), kStockTitle))
            return QVariant(int(ErrPermissionDenied));
        // The sign is 1 and the transaction flag true only when those arguments are left out. An
        // empty value passed in their place counts as given and becomes 0 or false.
        return QVariant(documents::DocAggiornaMagazzino(ctx, a.value(0).toInt(), a.value(1).toLongLong(),
                                                        a.value(3, 1).toInt(), a.value(4, true).toBool()));
    });
    add("DocAggiornaMagazzinoRiga", [](const Ctx& ctx, const Args& a) {
        if (!mayWriteDocument(ctx, a.value(0).toInt(), a.value(1).toLongLong(), kStockTitle))
            return QVariant(int(ErrPermissionDenied));
        // Here the third argument is the row number, used as such, unlike in DocAggiornaMagazzino
        // above; the sign and the flag have the same positions and defaults.
        return QVariant(documents::DocAggiornaMagazzinoRiga(ctx, a.value(0).toInt(), a.value(1).toLongLong(),
                                                            a.value(2).toLongLong(), a.value(3, 1).toInt(),
                                                            a.value(4, true).toBool()));
    });
    add("ArticoloGetSaldi", [](const Ctx& ctx, const Args& a) {
        // A year left out or passed empty becomes "no year", which is kept apart from the number 0
        // that a plain conversion would give.
        const std::optional<int> year = a.size() > 2 && !a.value(2).isNull() ? std::optional<int>(a.value(2).toInt())
                                                                              : std::nullopt;
        const documents::StockAvailability s =
            documents::ArticoloGetSaldi(ctx, a.value(0).toString(), a.value(1).toString(), year);
        // The order of the four balances is what callers rely on: on hand, committed, available,
        // on order.
        return QVariant(QVariantList{number(s.onHand), number(s.committed), number(s.available), number(s.onOrder)});
    });
    add("ArticoloGetStato", [](const Ctx& ctx, const Args& a) {
        return QVariant(documents::RecuperoStatoArticolo(ctx, a.value(0).toString()));
    });

    // Printing, send state, renumbering and the accounting check.
    add("DocPrint", [](const Ctx&, const Args& a) {
        // The spool text is both input and output and comes back after the result. The fifth
        // argument counts as 1 when left out.
        QString spool = a.value(5).toString();
        const long result = documents::DocPrint(a.value(0).toInt(), a.value(1).toLongLong(), a.value(2).toString(),
                                                short(a.value(3).toInt()), short(a.value(4, 1).toInt()), spool);
        return QVariant(QVariantList{qlonglong(result), spool});
    });
    add("DocInviato", [](const Ctx&, const Args& a) {
        // Only the presence of a third argument counts, not its value: anything that is not empty
        // makes the flag true.
        return QVariant(documents::DocInviato(a.value(0).toInt(), a.value(1).toLongLong(),
                                              a.size() > 2 && !a.value(2).isNull()));
    });
    add("DocCambiaNumero", [](const Ctx& ctx, const Args& a) {
        return QVariant(documents::DocCambiaNumero(ctx, a.value(0).toInt(), a.value(1).toLongLong()));
    });
    add("DocCheck", [](const Ctx& ctx, const Args& a) {
        // The message begins with the caller's text and is returned after the result, so text the
        // check leaves alone is not lost.
        QString message = a.value(1).toString();
        const int result = documents::DocCheck(ctx.connection, a.value(0).toInt(), message, a.value(2).toList());
        return QVariant(QVariantList{result, message});
    });
    add("DocCreaScadenze", [](const Ctx& ctx, const Args& a) {
        // The document's registration number is the third argument here, not the second as in the
        // members above, so the right is asked with the third. The last argument counts as 1 when
        // left out.
        if (!mayWriteDocument(ctx, a.value(0).toInt(), a.value(2).toLongLong(),
                              QStringLiteral("Generazione scadenze documento")))
            return QVariant(int(ErrPermissionDenied));
        return QVariant(collections::DocCreaScadenze(ctx, a.value(0).toInt(), a.value(1).toLongLong(),
                                                     a.value(2).toLongLong(), a.value(3, 1).toInt()));
    });
}

}  // namespace velmarp
