#pragma once
// "Gruppi merceologici": the merchandise groups and their lines. A typed
// group code loads the group (or opens a new one, whose line fields wait
// until it is saved); a typed line code loads the line under it. With
// "Blocca codice di gruppo" ticked, each confirmation keeps the group and
// empties the line, so that several lines are entered in a row. Deleting a
// group that has lines asks a second time and takes the lines with it.

#include "forms/FieldTableForm.h"

class QCheckBox;
class QPushButton;

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

class frmGrMer : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmGrMer(db::Connection& company, QWidget* parent = nullptr);

    void Init() override;
    // Mode 0 the group, mode 1 the line.
    void ShowData(int mode);
    void ShowData() override { ShowData(0); }
    void Clear(int mode);
    void Clear() override { Clear(0); }
    bool DataOK() override;
    bool SaveData() override;
    bool Delete() override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;

    // "&Conferma": DataOK, SaveData, then "&Pulisci".
    bool Confirm();
    // "&Pulisci": the line only while the group is locked and the group shown
    // is a stored one (a code typed over it finished first), else everything.
    void Clean();
    void Print();
    QPushButton* button(const QString& name);
    bool isNewRow() const { return newRow_; }

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;
    void finishKeyField(QWidget* field) override;

private:
    void buildWindow();
    void enableLine(bool on);
    QString group();
    QString line();

    db::Connection& company_;
    QCheckBox* lock_ = nullptr;
    bool newRow_ = true;
};

}  // namespace velmarp::registries
