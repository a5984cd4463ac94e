#pragma once
// "Utilità - Sostituzione aliquota I.V.A.": replaces one VAT code with
// another on the ticked targets (clients, catalogue services, services not
// yet billed, open pro-forma documents), in one transaction, after showing
// how many of each will change; the log of the run opens afterwards.

#include "forms/FieldTableForm.h"

class QCheckBox;
class QPushButton;

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

class frmUtilIva : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmUtilIva(db::Connection& company, QWidget* parent = nullptr);

    void Init() override;
    void ShowData() override {}
    bool DataOK() override;
    bool SaveData() override;
    // "&Conferma": DataOK and SaveData; the window stays open.
    bool Confirm();
    QCheckBox* box(int index) const { return chk_[index]; }

protected:

private:
    void buildWindow();
    // Adds code "21" when missing, then the proposed codes and every box ticked.
    void PredefinitiSostituzioneIva();

    db::Connection& company_;
    QCheckBox* chk_[4] = {};
};

}  // namespace velmarp::registries
