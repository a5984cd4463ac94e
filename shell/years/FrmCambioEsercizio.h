#pragma once
// "Cambio anno di esercizio": every year of the company; the chosen one
// becomes the company's current year on "Conferma".

#include <QWidget>

class QLabel;
class QTableWidget;

namespace velmarp {

class cApplication;

class FrmCambioEsercizio : public QWidget {
    Q_OBJECT
public:
    explicit FrmCambioEsercizio(cApplication& app, QWidget* parent = nullptr);

private:
    void rowChosen();
    void confirm();

    cApplication& app_;
    QTableWidget* grd_;
    QLabel* lblNumber_;
    QLabel* lblFirst_;
    QLabel* lblLast_;
};

}  // namespace velmarp
