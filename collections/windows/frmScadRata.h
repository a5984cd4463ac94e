#pragma once
// The instalment editor: one instalment with its state; the due date,
// payment type, payment and marks can be changed and a reminder recorded.
// Opened modally by the due-date action VIEW. A user who may only look sees
// it read-only.

#include "forms/FieldTableForm.h"
#include "records/DocumentContext.h"
#include "schedule/InstalmentEditing.h"

class QComboBox;
class QPushButton;

namespace velmarp::collections {

class frmScadRata : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmScadRata(const documents::DocumentContext& context, QWidget* parent = nullptr);

    // Loads the instalment; false (after saying so) when there is none.
    bool Load(long long idRata);
    bool changed() const { return changed_; }
    bool readOnly() const { return readOnly_; }
    // Checks and stores; true when stored (the window then closes).
    bool Confirm();

    void Init() override {}
    void ShowData() override {}
    bool SaveData() override { return Confirm(); }
    bool DataOK() override { return validateAll(); }

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;
    void browseField(QWidget* control) override;

private:
    void build();
    void fill(const InstalmentEdit& e);
    void lock(const QStringList& keys);
    InstalmentEdit edited() const;

    documents::DocumentContext context_;
    InstalmentEdit loaded_;
    QComboBox* types_ = nullptr;
    QPushButton* confirm_ = nullptr;
    bool changed_ = false;
    bool readOnly_ = false;
};

// Opens the editor modally on the instalment (the action VIEW).
void OpenInstalmentEditor(const documents::DocumentContext& context, long long idRata, QWidget* parent = nullptr);

}  // namespace velmarp::collections
