#pragma once
// "Apertura nuovo esercizio": the open years and the new year proposed after
// the last one, opened on "Conferma".

#include <QWidget>

#include "years/FiscalYears.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace velmarp {

class cApplication;

class FrmNuovoEsercizio : public QWidget {
    Q_OBJECT
public:
    explicit FrmNuovoEsercizio(cApplication& app, QWidget* parent = nullptr);

private:
    void load();
    void currencyChanged();
    void confirm();

    cApplication& app_;
    NewYearProposal proposal_;
    QTableWidget* grd_;
    QLineEdit* txtNumber_;
    QLineEdit* txtYear_;
    QLineEdit* txtFirst_;
    QLineEdit* txtLast_;
    QLineEdit* txtCurrency_;
    QLabel* pnlCurrency_;
    QRadioButton* optProvisional_;
};

}  // namespace velmarp
