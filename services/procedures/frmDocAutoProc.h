#pragma once
// The generation-procedure editor "Generazione automatica documenti": the
// name of one procedure, whether it bills services, the source document
// types it converts and, in the advanced frame, what each type (or the
// services) becomes. A modal dialog: the billing-run window sets `code`
// (0 for a new procedure), shows it, and reads `code` back afterwards.

#include <QString>

#include "forms/FieldTableForm.h"
#include "records/ServicesContext.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmarp::services {

struct ProcedureTypeOptions;

// The key of the billing run and of its procedures' editor.
inline const QString kBillingRunKey = QStringLiteral("vendite\\docauto");

class frmDocAutoProc : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmDocAutoProc(const ServicesContext& context, QWidget* parent = nullptr);

    // The procedure edited, set before Init: 0 for a new one; after
    // "&Conferma" the saved code, after "&Esci" unchanged.
    int code = 0;
    // The rights level on kBillingRunKey when the editor opens, set before
    // Init: below edit its buttons that write are locked. Each write reads
    // the level again when it runs.
    QString rightsLevel;

    // Sets the window up for `code`: short form, the procedure loaded.
    void Init() override;
    void ShowData() override { loadProcedure(); }
    bool SaveData() override;
    bool DataOK() override;

    QTreeWidget* typeList() const { return lsv_; }
    QLabel* typeLabel() const { return lblDesDoc_; }
    QGroupBox* advancedFrame() const { return fra_; }
    // cmdTipo(0) "< Aggiungi", cmdTipo(1) "> Elimina".
    QPushButton* typeButton(int index) const { return index == 0 ? add_ : remove_; }
    // cmd(10) "&Salva", cmd(11) "&Ripristina", cmd(0) "&Conferma", cmd(99) "&Esci".
    QPushButton* button(int index) const;

    // The buttons' work, as a click does it.
    void addSourceType();
    void removeSourceType();
    void saveTypeOptions();
    void restoreTypeDefaults();
    void confirm();

    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;

protected:
    void browseField(QWidget* control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadProcedure();
    void showTypeOptions(QTreeWidgetItem* item, bool defaultsOnly = false);
    void fillTypeOptions(const ProcedureTypeOptions* options);
    ProcedureTypeOptions typeOptionsOnForm();
    QString shownType() const;
    void showAdvanced(bool on);
    void servicesToggled(bool on);
    void afterTypesChanged();
    void updateWriting();
    QTreeWidgetItem* appendType(const QString& type, const QString& description);
    bool writable() const;
    // The level on kBillingRunKey read now; false, after telling the user, below edit.
    bool mayWriteNow() const;
    bool checked(const char* key);
    void setChecked(const char* key, bool on);

    ServicesContext context_;
    QTreeWidget* lsv_ = nullptr;
    QLabel* lblDesDoc_ = nullptr;
    QGroupBox* fra_ = nullptr;
    QWidget* stockCausalRow_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* exit_ = nullptr;
    bool settingUp_ = false;
};

// Shows the editor modally (RunModal) on procedure `code`, 0 for a new one,
// for a user whose level on "vendite\docauto" is `rightsLevel`. Answers the
// editor's code once it is hidden: the saved code after "&Conferma", `code`
// itself after "&Esci".
int EditGenerationProcedure(const ServicesContext& context, int code, const QString& rightsLevel,
                            QWidget* parent = nullptr);

}  // namespace velmarp::services
