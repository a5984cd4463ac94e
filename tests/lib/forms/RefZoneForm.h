#pragma once
// A reference data window over a small table of zones, each with its agent:
// the whole cycle of a data window (load, edit with validation, save in one
// transaction, navigate, clear, talk to a linked window) on a real database.

#include <QStringList>
#include <QWidget>
#include <memory>

#include "db/Connection.h"
#include "forms/RecordForm.h"
#include "support/LinkRecorder.h"

namespace velmarp::test {

// The tables Zone and Agenti with their catalogue entries, on either engine.
void CreateZoneTables(db::Connection& connection);
// Three agents: 0001 Rossi Mario 5%, 0002 Bianchi Anna 7,5%, 0003 Verdi Luca 0%.
void InsertAgents(db::Connection& connection);
void InsertZone(db::Connection& connection, const QString& code, const QString& description,
                const QString& agent = {});

// frmRefZone: txt(0) Codice (key, mask "0000"), txt(1) Descrizione (required,
// at most 30, no "*"), txt(2) CodAgente (looked up in Agenti: its name into
// pnl(0), its commission as a default into #txt(3)), txt(3) Provvigione
// (number "0.00"), txt(4) DataInizio (date), txt(5) OraApertura (time),
// txt(6) CodiceEAN (EAN-13), chk(0) Attiva, txt(7) Note.
class RefZoneForm : public forms::RecordForm {
    Q_OBJECT
public:
    RefZoneForm(db::Connection& connection, const QString& userName, QWidget* parent = nullptr);
    QStringList browsed;  // the control keys whose list was asked for

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control, int row, int col) override;
};


}  // namespace velmarp::test
