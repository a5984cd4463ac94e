#pragma once
// The company and fiscal-year context of the session: the company's name and
// control accounts, the current fiscal year, its currency with the display
// format, and the code masks. The shell loads it at every company opening and
// change of year; every subsystem reads it through the program host.

#include <QDate>
#include <QString>

namespace velmarp {

struct ConfigContabile {
    QString CodiceDitta;
    QString Denominazione;
    int Esercizio = 0;  // number of the current fiscal year, 0 = none
    QDate DataInizio{1960, 2, 1};
    QDate DataFine{1960, 12, 31};
    int AnnoEsercizio = 0;
    QString CodValuta;
    QString FormatoValuta = QStringLiteral("#,0.00");
    int DecimaliValuta = 0;
    QString ContoClienti;
    QString ContoFornitori;
    QString ContoAvere2;  // never filled
    QString MaskCli;
    QString MaskFor;
    QString MaskArt;
    QString CodIvaEscluso = QStringLiteral("990");
};

}  // namespace velmarp
