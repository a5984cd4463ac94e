#pragma once
// The statistics window: the filters of a statistic (period, party type and
// codes, zones, typologies, agents, services, group and line), the kind to
// compute, and the named sets of filters saved for later. Mode 0 computes
// the revenue statistics, mode 1 the agents' commissions; each command opens
// a window of its own.

#include <array>
#include <functional>
#include <optional>

#include "prints/PrintForm.h"
#include "prints/StatFill.h"

class QComboBox;
class QCheckBox;
class QPushButton;

namespace velmarp::reports {

class frmStat : public PrintForm {
    Q_OBJECT
public:
    explicit frmStat(QWidget* parent = nullptr);

    int Mode = 0;   // set before Init

    void Init() override;
    void Clear() override { Clear(0); }
    void Clear(int mode);
    void ShowData() override;
    bool SaveData() override { return false; }
    bool DataOK() override { return validateAll(); }
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;

    // The filters of the window as the computation reads them.
    StatFilter filter();
    QString category() const { return Mode == 0 ? QStringLiteral("SXMG") : QStringLiteral("SXPR"); }
    // The command key of the mode, whose levels the saved statistics are written and deleted at.
    QString commandKey() const {
        return Mode == 0 ? QStringLiteral("vendite\\statistiche") : QStringLiteral("vendite\\provvigioni");
    }

    // Saved statistics: save the fields under the chosen one (or as a new
    // one), load one, delete the chosen one. Saving needs the right to write
    // the mode's command key, deleting the right to delete. Saving over a
    // saved statistic whose filters the window does not show asks first.
    bool SaveStatParameters(int code);
    void LoadStatParameters(int code);
    bool DeleteSavedStatistic(int code);
    void LoadSavedStatistics(int select);
    int chosenSaved() const;
    void chooseSaved(int code);

    // An entry an extension component adds when the window opens ("StatInit"):
    // chosen and confirmed, it is handed to the component with its item value.
    Q_INVOKABLE void AddExtensionKind(const QString& caption, int item);

    QComboBox* combo(const QString& key);
    QComboBox* savedList() const { return saved_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }
    // "Raggruppa per cliente/fornitore", "per documento", "per articolo".
    QCheckBox* grouping(int i) const { return grouping_[size_t(i)]; }

    // Asks the name of a new saved statistic; nothing when cancelled. Tests replace it.
    static std::function<std::optional<QString>(QWidget*, const QString& title, const QString& proposed)> askName;

protected:
    forms::FieldList listOf(const QString& key) override;

private:
    void fillKinds();
    void partyTypeChosen();
    QChar partyType();
    void lookUpLine(int& errorCode);

    QString title_;
    QString savedName_;
    int shownSaved_ = 0;  // the saved statistic whose filters the window shows (loaded or saved); 0 none
    QComboBox* saved_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* exit_ = nullptr;
    std::array<QCheckBox*, 3> grouping_{};
};

}  // namespace velmarp::reports
