#pragma once
// "Fattura elettronica": writes one FatturaPA file for each of a list of
// stored documents into a folder the user chooses, remembers the folder for
// the company and can open it at the end. Modeless; one at a time.

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmarp::documents {

class frmDocFTEL : public QDialog {
    Q_OBJECT
public:
    explicit frmDocFTEL(QWidget* parent = nullptr);

    // The MovMagTestata IDs to export, set before Init.
    std::vector<long long> IDDocs;
    // Shows the dialog (or brings it to the front) and fills it.
    void Init();
    // "&Genera": the documents exported into the folder; the number written.
    int Genera();

    QLineEdit* folderField() const { return txtFolder_; }
    QCheckBox* openAtEnd() const { return chkOpen_; }
    QLabel* message() const { return lblMsg_; }
    QPushButton* button(int index) const { return index == 0 ? cmdGenera_ : cmdEsci_; }

private:
    void chooseFolder();

    QLabel* lblMsg_;
    QLineEdit* txtFolder_;
    QCheckBox* chkOpen_;
    QPushButton* cmdGenera_;
    QPushButton* cmdEsci_;
};

// The dialog for these documents: the one already open (refilled), else a new
// one over `owner`.
frmDocFTEL* ShowDocFTEL(const std::vector<long long>& ids, QWidget* owner);

}  // namespace velmarp::documents
