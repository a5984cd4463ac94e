#pragma once
// "Incasso da Cliente": the modal dialog the collect run shows before it
// writes anything. It asks for the date, the amount and the notes of the
// collection, whether to make the invoice (with which generation procedure,
// grouped or not) and whether to post the accounting movement (with which
// causal); the client's choices are proposed from its DftCodProc and kept
// there by the run once the collection is written (never by one refused or left).

#include <optional>

#include "collect/CollectRun.h"
#include "forms/FieldTableForm.h"
#include "records/DocumentContext.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velmarp::collections {

class frmServiziPag : public forms::FieldTableForm {
    Q_OBJECT
public:
    frmServiziPag(const documents::DocumentContext& context, const ConfigContabile& fiscalYear,
                  const CollectProposal& proposal, QWidget* parent = nullptr);
    ~frmServiziPag() override;

    bool CancelSelected() const { return cancelSelected_; }
    CollectChoices choices() const { return choices_; }
    // Checks every field and the causal; true when accepted.
    bool Confirm();

    void Init() override {}
    void ShowData() override {}
    bool SaveData() override { return Confirm(); }
    bool DataOK() override { return validateAll(); }

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;

private:
    void build();
    void loadGenerationProcedures();
    void applyAccountingRight();
    // "Importo incassato" as typed, in ten-thousandths; zero when it is no number.
    Money collectedAmount();
    bool checkCollectionCausal();
    void storeDialogFields();
    QString selectedProcedure() const;

    const documents::DocumentContext& context_;
    ConfigContabile fiscalYear_;
    CollectProposal proposal_;
    CollectChoices choices_;
    bool cancelSelected_ = true;
    std::optional<bool> keptGenerate_;  // the saved choice, while the box is not offered
    QCheckBox* generate_ = nullptr;
    QComboBox* procedures_ = nullptr;
    QCheckBox* group_ = nullptr;
    QCheckBox* post_ = nullptr;
    QLabel* causalLabel_ = nullptr;
};

// The collect dialog as the run shows it: the choices, nothing when left.
std::optional<CollectChoices> AskCollectChoices(const documents::DocumentContext& context,
                                                const ConfigContabile& fiscalYear, const CollectProposal& proposal,
                                                QWidget* parent = nullptr);

}  // namespace velmarp::collections
