#pragma once
// A client's fee documents as the documents core stores them (rows, totals,
// due dates on direct remittance) and their payments as the collections
// engine records them, for the tests that read what the office hands out
// from documents and payments.

#include <gtest/gtest.h>

#include <QDate>
#include <vector>

#include "calc/StoredDocumentCalc.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "lookups/WithholdingCodes.h"
#include "payments/PaymentSpreading.h"
#include "records/DocumentContext.h"

namespace velmarp::test {

struct ClientDocument {
    QString client;
    QDate date;
    std::vector<const char*> codes;  // one fee row of `amount` for each withholding code ("": none)
    const char* amount;
    const char* type = "FATT";       // "NC": a credit note, its due dates negative
    bool dueDates = true;
};

class ClientDocuments {
public:
    ClientDocuments(db::Connection& connection, int year)
        : c_(connection), context_{connection, QStringLiteral("Administrator"), QStringLiteral("PC"),
                                   QStringLiteral("EUR"), year} {}

    // Stores the document; answers its Numero.
    long long store(const ClientDocument& d) {
        const int year = context_.currentFiscalYear;
        const long long numero =
            c_.query(QStringLiteral("SELECT MAX(Numero) AS n FROM MovMagTestata WHERE Esercizio = ?"), {Value(year)})
                .integer(QStringLiteral("n")) + 1;
        c_.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, DataReg, "
                                  "CodVal, Cambio, TipoControparte, Contropartita, CodPag) VALUES (?, ?, ?, ?, ?, ?, "
                                  "'EUR', ?, 'C', ?, 'RD')"),
                   {Value(year), Value(numero), Value(QString::fromLatin1(d.type)), Value(numero), Value(d.date),
                    Value(d.date), Value(Decimal8::fromInt(1)), Value(d.client)});
        long long row = 0;
        for (const char* code : d.codes) {
            const bool withheld = *code != '\0';
            c_.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, TipoZaru, "
                                      "Quantita, Costounitario, CodIVA, Aliquota, CodRit, AliqRit) VALUES (?, ?, ?, ?, "
                                      "0, ?, ?, '22', ?, ?, ?)"),
                       {Value(year), Value(numero), Value(++row), Value(QString::fromLatin1(d.type)),
                        Value(Decimal8::fromInt(1)), Value(*Decimal8::parse(d.amount)), Value(Decimal8::fromInt(22)),
                        Value(QString::fromLatin1(code)), Value(Decimal8::fromInt(withheld ? 20 : 0))});
        }
        db::Recordset rows = c_.openForEdit(QStringLiteral("MovimentiMagazzino"),
                                            QStringLiteral("Esercizio = ? AND Numero = ?"), {Value(year), Value(numero)});
        documents::WithholdingCodes withholding(c_);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            documents::RecalcDocRiga(rows, Decimal8::fromInt(1), 2, withholding);
            rows.update();
        }
        Money total;
        EXPECT_EQ(documents::RecalcDocTotals(context_, year, numero, total), 0);
        const bool credit = QByteArray(d.type) == "NC";
        if (d.dueDates) EXPECT_EQ(collections::CreaScadenze(context_, year, 0, numero, credit ? -1 : 1), 0);
        return numero;
    }

    // What the document asks (its instalments together).
    Money due(long long numero) {
        return c_.query(QStringLiteral("SELECT c_TotScad FROM Scadenze WHERE Esercizio = ? AND NumRegMag = ?"),
                        {Value(context_.currentFiscalYear), Value(numero)})
            .money(QStringLiteral("c_TotScad"));
    }

    // A payment of `amount` on `day`; `invoiceId` names the invoice it is linked to.
    void pay(long long numero, Money amount, const QDate& day, long long invoiceId = 0) {
        EXPECT_EQ(collections::RipartisciPagamento(context_, context_.currentFiscalYear, numero, amount, day, 0, invoiceId,
                                                   QString()),
                  0);
    }
    // What is left open closed by a write-off on `day`.
    void writeOff(long long numero, Money amount, const QDate& day) {
        EXPECT_EQ(collections::RipartisciPagamento(context_, context_.currentFiscalYear, numero, amount, day,
                                                   collections::PaymentFlagWriteOff, 0, QString()),
                  0);
    }
    // The header's state as the roads that complete a document set it.
    void setState(long long numero, int state) {
        c_.execute(QStringLiteral("UPDATE MovMagTestata SET Stato = ? WHERE Esercizio = ? AND Numero = ?"),
                   {Value(state), Value(context_.currentFiscalYear), Value(numero)});
    }
    // The credit note's rows name the rows of the invoice it credits, as the documents run writes them.
    void credits(long long note, long long invoice) {
        c_.execute(QStringLiteral("UPDATE MovimentiMagazzino SET RifEsercizio = Esercizio, RifNumero = ?, "
                                  "RifNumRiga = NumRiga WHERE Esercizio = ? AND Numero = ?"),
                   {Value(invoice), Value(context_.currentFiscalYear), Value(note)});
    }
    long long id(long long numero) {
        return c_.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                        {Value(context_.currentFiscalYear), Value(numero)})
            .integer(QStringLiteral("ID"));
    }

private:
    db::Connection& c_;
    documents::DocumentContext context_;
};

}  // namespace velmarp::test
