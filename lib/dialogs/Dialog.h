#pragma once
// "Filtro avanzato": asks for a value range ("Da valore", "A valore") of one
// data type (Datatype 5 number, 7 date, 200 text). An empty box means no
// bound on that side; a filled one must hold a value of the type.

#include <QDialog>

class QLineEdit;

namespace velmarp {

class Dialog : public QDialog {
public:
    explicit Dialog(QWidget* parent = nullptr);

    int Datatype = 200;
    bool CancelSelected = true;

    QLineEdit* txt(int index) const { return index == 0 ? from_ : to_; }
    bool Validate(int mode, QLineEdit* ctl);
    void Lookup(QLineEdit* ctl);

    void accept() override;

private:
    QLineEdit* from_;
    QLineEdit* to_;
};

}  // namespace velmarp
