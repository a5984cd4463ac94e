#pragma once
// The company window: identity, registers, tax codes, bank, print header and
// notes of the company's one Ditta row.

#include <functional>

#include "forms/FieldTableForm.h"

class QComboBox;

namespace velmarp {

class cApplication;
class HeaderPreviewBox;

class frmAzienda : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmAzienda(cApplication& app, QWidget* parent = nullptr);

    void Init() override;
    void ShowData() override;
    bool SaveData() override;
    bool DataOK() override;

    // Opens the notes page with the notes box highlighted.
    bool MemoMode = false;
    // "&Opzioni...": opens the company parameters on the given pages (see frmOptions).
    std::function<void(const QString& usrTabList)> openOptions;
    // After a save: the main window refreshes its memo button.
    std::function<void()> onSaved;

    // "&Conferma": DataOK, SaveData, then the window closes.
    bool Confirm();

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;

private:
    void buildWindow();
    void redrawPreview();

    cApplication& app_;
    QComboBox* region_ = nullptr;
    QComboBox* regime_ = nullptr;
    QComboBox* fund_ = nullptr;
    HeaderPreviewBox* preview_ = nullptr;
};

}  // namespace velmarp
