#pragma once
// The withholding-tax window, one per command: mode 0 prepares the F24
// payment of the open entries of a period, mode 1 registers the payment
// made, mode 2 prints the certificates of the entries, mode 3 the
// self-certifications of the fee documents. Only the frame of its mode shows.

#include <QPointer>
#include <array>

#include "forms/FieldTableForm.h"

class QGroupBox;
class QPushButton;

namespace velmarp::collections {

class frmMngF24 : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmMngF24(QWidget* parent = nullptr);

    int Mode = 0;  // set before Init

    // Caption, defaults and the frame of the mode.
    void Init() override;
    void ShowData() override {}
    bool SaveData() override { return false; }
    bool DataOK() override { return true; }
    // "&Conferma": the checks of the frame, then the mode's work.
    void Confirm();

    QWidget* frame(int mode) const { return frames_[size_t(mode)]; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* exitButton() const { return exit_; }

protected:
    void browseField(QWidget* control) override;

private:
    QDate date(const QString& key);
    bool definitive(int firstOption);

    std::array<QWidget*, 4> frames_{};
    std::array<QGroupBox*, 4> groups_{};
    QPushButton* confirm_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace velmarp::collections
