#pragma once
// "Generazione automatica documenti": the user picks a generation procedure,
// narrows its candidates with the range filters (they only hide rows), ticks
// them, sets the date of the new documents and presses "&Conferma", which
// checks the fields and ticks and runs the billing run. The date is kept per
// user when "Mantieni questa data" is ticked.

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <map>

#include "grid/DataGrid.h"
#include "billing/ParametriGenerazione.h"
#include "billing/RunResultBuffer.h"
#include "docrun/RowProcessing.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

class frmDocmng : public QWidget {
    Q_OBJECT

public:
    explicit frmDocmng(QWidget* parent = nullptr);

    // The level of "vendite\docauto" for the session as the window opens:
    // below edit "&Conferma" is locked. The run and the procedures' entries
    // read the level again when they are chosen.
    void setRights(const QStringList& rights);
    // The opening set-up: procedures loaded, window reset.
    void Init();

    // The procedure chosen, 0 when none.
    int procedureCode() const;
    bool billsServices() const { return billsServices_; }
    // Chooses a procedure by its code, loading its candidates.
    void selectProcedure(int code);

    void ResetWindow();
    void LoadCandidates();
    // Applies both filters of the pair (0 dates, 1 numbers, 2 client codes).
    void applyRange(int pair);
    void selectAll();
    bool CheckBeforeRun();
    // The IDs the run is given: every ticked row, those a filter leaves out
    // included; by ID over the candidates read a page at a time, else in grid order.
    std::vector<long long> tickedIds() const;
    // How many rows are ticked, those a filter leaves out included.
    int tickedCount() const;
    bool RunGeneration();
    // The grid's menu (right button) and the "&Azioni..." menu.
    void ShowGridPopup();
    void ShowActionsPopup();
    // "Nuova procedura", "Modifica procedura", "Elimina procedura".
    void ShowProcedurePopup();
    // The row review of a documents run; empty: the standard dialog.
    RowReviewDialog rowReview;

    QComboBox* procedures() const { return cbo_; }
    QLineEdit* field(int index) const { return txt_.at(index); }
    QCheckBox* check(int index) const { return index == 0 ? chkGroup_ : chkKeep_; }
    DataGrid* grid() const { return grd_; }
    QLabel* countLine() const { return lblmsg_; }
    QPushButton* button(int index) const { return cmd_.at(index); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The fields' list key and double click, selection on focus, Enter as Tab.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadProcedures();
    void loadDocumentCandidates(db::Connection& connection);
    void finishDocumentLoad();
    // Adds the filters of the pair its fields hold; false when they hold none.
    bool addRangeFilters(int pair);
    // A list read afresh (another procedure, or after a run) keeps the ranges the fields show.
    void applyTypedRanges();
    // The candidates read a page at a time, keyed by ID, ticks held by ID.
    QueryRowsOptions candidateOptions(const QStringList& order) const;
    void bindCandidates(db::Connection& connection, const QString& select, const QueryRowsOptions& options);
    // Tints the rows again after a change of those shown.
    void restyle();
    // Whether a ticked document is dated after `date`.
    bool tickedLaterThan(const QDate& date) const;
    void gridLayout(int mode);
    bool runServices(const ServicesContext& ctx, ParametriGenerazione& run, RunResultBuffer& buffer);
    bool runDocuments(const ServicesContext& ctx, ParametriGenerazione& run, RunResultBuffer& buffer);
    void ShowSelectionCount();
    bool validateField(int index, int mode);
    int fieldIndex(const QObject* watched) const;
    // The list of a field (dates: the calendar; client codes: the parties);
    // false for a field without one.
    bool browse(int index);
    void saveDateSetting();
    void confirm();
    // Behind the other windows, so that the result list of the run stays in front.
    void sendBehindResultList();
    ServicesContext context() const;

    QString rightsLevel_;
    bool billsServices_ = false;
    QString billedParty_ = QStringLiteral("C");  // the party type of the codes listed: its mask writes the code range
    QStringList sourceTypes_;
    int checking_ = 0;
    QComboBox* cbo_;
    QPushButton* cmdProc_;
    std::map<int, QLineEdit*> txt_;
    QCheckBox* chkGroup_;
    QCheckBox* chkKeep_;
    DataGrid* grd_;
    QLabel* lblmsg_;
    std::map<int, QPushButton*> cmd_;
};

}  // namespace velmarp::services
