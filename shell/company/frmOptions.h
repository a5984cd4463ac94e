#pragma once
// The company parameters: default accounts, VAT, fee billing, stock and
// other parameters of the company's Ditta row, the currency of the current
// fiscal year and the progressive number of electronic-invoice files. The
// caller chooses the pages through UsrTabList.

#include "forms/FieldTableForm.h"

class QComboBox;

namespace velmarp {

class cApplication;

inline const QString kFeeBillingPageCaption = QStringLiteral("Parametri fatturazione");

class frmOptions : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmOptions(cApplication& app, QWidget* parent = nullptr);

    // Page captions separated by "|", by position (1 accounts, 2 VAT, 3 fee
    // billing, 4 stock, 5 other parameters); an empty element leaves the page
    // out. Empty at Init: every page.
    QString UsrTabList;

    void Init() override;
    void ShowData() override;
    bool SaveData() override;
    bool DataOK() override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;

    // "&Conferma": DataOK, SaveData, the context reloaded, the window closed.
    bool Confirm();

protected:
    void checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) override;

private:
    void buildWindow();
    bool pageListed(int number) const;
    bool saveCounterAllowed(long long& number, bool& changed);

    cApplication& app_;
    QStringList captions_;
    QComboBox* vatPeriod_ = nullptr;
    QComboBox* collections_ = nullptr;
    QComboBox* valuation_ = nullptr;
    QString counterAsRead_;
};

}  // namespace velmarp
