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
    // The proposed codes and every box ticked; opening writes nothing.
    void PredefinitiSostituzioneIva();
    // At Conferma, the proposed new code "21" when the VAT table lacks it: added
    // once the user agrees, with the right to run the replacement and the
    // right on the VAT table. False when refused.
    bool addDefaultCodeAsked();

    db::Connection& company_;
    QCheckBox* chk_[4] = {};
};

}  // namespace velmarp::registries
