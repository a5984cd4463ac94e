#pragma once
// The layout chooser ("Seleziona un modello di stampa"): the document layouts
// that suit a document type's category, each previewed from its sample with
// its title and description; "&Conferma" gives the chosen layout's file name
// to the caller (the document-type editor adds it to the type's reports).

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace velmarp::reports {

class ReportViewer;

class frmPrtTemplate : public QDialog {
    Q_OBJECT
public:
    // `folders`: where the layouts lie (the shipped ones and the program folder's Resources/Layouts).
    frmPrtTemplate(const QString& category, const QStringList& folders, QWidget* parent = nullptr);

    // The layout confirmed; empty when the list was empty or the chooser left.
    QString chosen() const { return chosen_; }

    QListWidget* list() const { return list_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }
    ReportViewer* viewer() const { return viewer_; }
    QPushButton* confirmButton() const { return confirm_; }

    // The folders of the program's layouts: the shipped ones, then "Resources/Layouts" of the program folder.
    static QStringList LayoutFolders(const QString& programFolder);

private:
    void preview();

    QStringList folders_;
    QString chosen_;
    QListWidget* list_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    ReportViewer* viewer_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace velmarp::reports
