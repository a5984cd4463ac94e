#pragma once
// "Generazione ed invio documenti PDF": the documents of one type, narrowed
// by date, number, client and series, ticked and sent to their clients one
// message each with the document printed as a PDF attachment. A document
// counts as sent only when the mail server took its message.

#include <QWidget>
#include <map>
#include <vector>

#include "pdfsend/DocPdfSendData.h"
#include "prints/TypeReports.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmarp {

class DataGrid;
class DocPdfMailing;

class frmDocPdfSend : public QWidget {
    Q_OBJECT
public:
    explicit frmDocPdfSend(QWidget* parent = nullptr);

    // Clears the fields, the reports and the list.
    void PulisciFiltri();
    // Checks and takes the document type in txt(6), loading its documents and reports.
    bool setDocumentType(const QString& code);
    void CaricaDocumenti();
    // Applies the filter of one field (0-5, 10), or of all with -1.
    void ApplicaFiltri(int field = -1);
    void selectAll();
    // The fields are valid, a visible row is ticked and each ticked one has an address.
    bool VerificaSelezione();
    // "&Conferma": the check, the question, the send and the reload.
    void Conferma();
    // Sends the ticked visible rows as they are when it starts; true when the
    // loop ended (done, stopped, or Interrompi after a failure), false when the
    // set-up failed. While it runs the list is not reloaded.
    bool InviaDocumenti();
    bool sending() const { return sending_; }
    // A key of the list menu.
    void listMenuAction(const QString& key);

    QLineEdit* field(int index) const { return txt_.at(index); }
    QLabel* typeDescription() const { return pnl_; }
    QComboBox* reports() const { return cboReport_; }
    QCheckBox* seriesFilter() const { return chk_; }
    QCheckBox* includeSent() const { return chkInclude_; }
    QCheckBox* allYears() const { return chkAllYears_; }
    DataGrid* grid() const { return grd_; }
    QLabel* statusLine() const { return lblmsg_; }
    QPushButton* button(int index) const { return cmd_.at(index); }

    // The lookup list of a field (txt(6) types, txt(0)/txt(1) the calendar,
    // txt(4)/txt(5) clients); true when a value was chosen.
    bool Browse(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void defineColumns();
    // The column widths kept for the user: mode 0 saves, 1 restores.
    void gridLayout(int mode);
    void CaricaReport();
    void AggiornaContatori();
    bool validateField(int index, int mode);
    void requestStop();
    void showListMenu();
    void showActions();
    struct Outgoing;
    int dataRowOf(long long id) const;
    // The document's row: sent (status 0, the time) or waiting (status 1).
    void markRow(long long id, bool sent);
    void setSending(bool on);
    bool sendOne(DocPdfMailing& mailing, const Outgoing& o);
    // Data rows that are visible and ticked.
    std::vector<int> tickedVisibleRows() const;
    Value cell(int displayRow, int column) const;

    std::vector<reports::TypeReport> reportList_;
    QString grdType_;  // the type whose documents the list holds
    bool sending_ = false;
    bool stopRequested_ = false;
    bool wholeFormCheck_ = false;
    std::map<int, QLineEdit*> txt_;
    QLabel* pnl_;
    QComboBox* cboReport_;
    QCheckBox* chk_;
    QCheckBox* chkInclude_;
    QCheckBox* chkAllYears_;
    DataGrid* grd_;
    QLabel* lblmsg_;
    QProgressBar* pbr_;
    std::map<int, QPushButton*> cmd_;
};

}  // namespace velmarp

namespace velmarp {
// "zaru\docpdf": the window already open brought to the front, else a new one
// at the top left of the window area, filling it.
frmDocPdfSend* OpenDocPdfSend();
}  // namespace velmarp
