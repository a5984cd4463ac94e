#pragma once
// "Utilità - Sostituzione C.P.A.": creates the new C.P.A. service at the
// typed percentage, turns the old one into a fee and rewrites the C.P.A. row
// of the open pro-forma documents, in one transaction, after showing what
// will change; the log of the run opens afterwards.

#include "forms/FieldTableForm.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

class frmUtilCPA : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmUtilCPA(db::Connection& company, QWidget* parent = nullptr);

    void Init() override;
    void ShowData() override {}
    bool DataOK() override;
    bool SaveData() override;
    // "&Conferma": DataOK and SaveData; the window stays open.
    bool Confirm();

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;

private:
    void buildWindow();
    // The current C.P.A. service and the proposed new code, description and percentage.
    void PredefinitiSostituzioneCpa();

    db::Connection& company_;
};

}  // namespace velmarp::registries
