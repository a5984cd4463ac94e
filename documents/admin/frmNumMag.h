#pragma once
// The registration counter editor: sets by hand the next number of one
// counter of the current fiscal year (documents, bank-receipt lists or
// titles, chosen by Mode). A modal dialog.

#include "forms/FieldTableForm.h"

class QLabel;
class QPushButton;

namespace velmarp::documents {

struct RegistrationCounterKind;

class frmNumMag : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmNumMag(QWidget* parent = nullptr);

    // 0 documents ('MVMG'), 3 bank-receipt lists ('RIBA'), 4 titles ('ASS'); set before Init.
    int Mode = 0;

    void Init() override;
    void ShowData() override;
    bool SaveData() override;
    bool DataOK() override;

    QLabel* warning() const { return warning_; }
    QPushButton* confirmButton() const { return confirm_; }

private:
    const RegistrationCounterKind* kind_ = nullptr;
    int esercizio_ = 0;
    QLabel* warning_;
    QPushButton* confirm_;
};

}  // namespace velmarp::documents
