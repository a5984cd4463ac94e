#pragma once
// The folder prompt shown when the main program's installation cannot be
// found: the user types the folder or picks it with "...", and "&OK" checks
// that it holds the main program. Its Tag answers "OK" or "CANCEL" (also when
// closed by its frame).

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace velmarp::updater {

class frmUpdate : public QDialog {
public:
    explicit frmUpdate(QWidget* parent = nullptr);

    QString Tag() const { return tag_; }
    QString folder() const;

    QLineEdit* folderField() const { return folder_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void reject() override;

private:
    void browse();
    void confirm();

    QString tag_ = QStringLiteral("CANCEL");
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the prompt modal: the folder accepted, or nothing when given up.
std::optional<QString> AskInstallationFolder(QWidget* parent = nullptr);

}  // namespace velmarp::updater
