#pragma once
// The users editor: one user account with the companies it may open, or one
// profile with its level on every command key of the menu catalogue.

#include "forms/FieldTableForm.h"

class QComboBox;
class QLabel;
class QTabBar;
class QTableWidget;

namespace velmarp {

class cApplication;

class frmUsrMgr : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmUsrMgr(cApplication& app, QWidget* parent = nullptr);
    ~frmUsrMgr() override;

    int ItemType = 0;  // 0 user, 1 profile
    QString ItemName;  // user code or profile name; empty for a new one

    void Init() override;
    void Clear() override { Clear(0); }
    // 0 empties every input and unlocks the code, profile and state; 1 only the profile boxes.
    void Clear(int mode);
    void ShowData() override;
    bool DataOK() override;
    bool SaveData() override;
    // Deletes the item named by ItemName after confirmation (the dialog need not be shown).
    bool Delete() override;

    // "&OK": DataOK, SaveData, then the dialog closes accepted.
    bool Confirm();
    // The rights popup on a row of the rights grid.
    void RightsPopup(int row);
    // "&Seleziona tutte" / "&Deseleziona tutte".
    void SelectAllCompanies(bool selected);

    QTableWidget* companiesGrid() const { return grdAzi_; }
    QTableWidget* rightsGrid() const { return grd_; }
    QString rightsGridCaption() const;

protected:
    void browseField(QWidget* control) override;
    // Closing (OK or Annulla) points the look-ups back at the company database.
    void done(int result) override;

private:
    void buildWindow();
    void showUser();
    void showProfile();
    void showPage(int number);
    bool refuse(const QString& message, const QString& key);
    // A save's name is not another stored account's or profile's (refused with
    // the cursor in the name). A profile's save does not take the right to
    // administer users away from the last profile an active account
    // administers them through (refused on the rights row).
    bool userCodeFree(const QString& code);
    bool profileNameFree();
    bool keepsUsersAdministered();
    // An account's save does not leave no active account able to administer
    // users (refused on the profile).
    bool keepsUsersAdministered(const QString& code);
    void restoreLookups();

    cApplication& app_;
    QTabBar* tabs_ = nullptr;
    QComboBox* state_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* rightsCaption_ = nullptr;
    QTableWidget* grdAzi_ = nullptr;
    QTableWidget* grd_ = nullptr;
    bool lookupsOnBase_ = false;  // the field look-ups read the base database while the dialog is open
};

}  // namespace velmarp
