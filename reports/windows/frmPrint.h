#pragma once
// The output dialog: tiles for the printer, the preview, a PDF file, an
// e-mail and the grid view, and a panel with the details of the chosen one
// (printer and copies, the file's path, the message). The report object
// hands it a print's defaults and takes the choices back; the printer set-up
// shows it with the printer tile only (Mode 99).

#include <QDialog>
#include <array>

#include "call/ReportDestination.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace velmarp {
class UserSettingsStore;
}

namespace velmarp::reports {

class frmPrint : public QDialog {
    Q_OBJECT
public:
    // The store keeps the fonts of a print code; may be none.
    explicit frmPrint(UserSettingsStore* settings, QWidget* parent = nullptr);

    short Mode = OutputFourTiles;
    QString Title;
    short Destination = DestinationNone;
    QString DefaultPrinter;
    short DefaultCopies = 0;
    QString DefaultPath;
    QString CodiceStampa;
    bool CancelSelected = true;
    QString SpoolName;
    QString Mail_Sender, Mail_Recipient, Mail_Subject, Mail_Body;
    bool Mail_ShowUI = true;
    bool PDF_ShowUI = true;

    void AllowPDF(bool allow);
    void AllowEMAIL(bool allow);

    // Loads the window from the fields above and shows it modally (through
    // RunModal); afterwards read CancelSelected and the fields.
    void showModal();

    // What the user does, also for tests.
    void chooseTile(int tile);        // 1 printer ... 5 grid
    void confirm();                   // "&OK"
    void reject() override;           // "&Annulla", Esc
    void toggleAdvanced();            // "&Avanzate>>"
    void browsePdf();                 // the PDF frame's file button

    int chosenTile() const { return chosen_; }
    bool tileEnabled(int tile) const;
    bool tileShown(int tile) const;
    QComboBox& printerList() { return *cboPrinter_; }
    QSpinBox& copiesField() { return *txtCopies_; }
    QLineEdit& pdfPathField() { return *txtPdfPath_; }
    QLineEdit& mailFromField() { return *txtFrom_; }
    QLineEdit& mailToField() { return *txtTo_; }
    QLineEdit& mailSubjectField() { return *txtSubject_; }
    QPlainTextEdit& mailBodyField() { return *txtBody_; }
    QCheckBox& openPdfBox() { return *chkOpenPdf_; }
    QCheckBox& showMailBox() { return *chkShowMail_; }
    QPushButton& advancedButton() { return *cmdAdvanced_; }
    QString normalFontText() const;
    QString compressedFontText() const;
    // Sets the hidden font values, as the font dialog does.
    void setFonts(const QString& normalName, double normalSize, const QString& compressedName,
                  double compressedSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tile {
        QFrame* frame = nullptr;
        QToolButton* picture = nullptr;
        QLabel* caption = nullptr;
        bool enabled = true;
    };
    struct FontChoice {
        QString name;
        double size = 0;
    };

    void load();
    void layOutTiles();
    void openPanel(int tile);
    void closePanel();
    void paintTiles(int hovered);
    void refreshInfo();
    void printerChosen(int index);
    void chooseFont(FontChoice& font);
    QString fontsKey() const;

    UserSettingsStore* settings_;
    std::array<Tile, 6> tiles_;      // 1..5 used
    int chosen_ = 0;
    int active_ = 0;                 // the tile whose panel is open
    QString printerAtLoad_;
    FontChoice normalFont_, compressedFont_;

    QFrame* panel_;
    QStackedWidget* frames_;
    QGroupBox* printerFrame_;
    QGroupBox* fontsFrame_;
    QWidget* pdfFrame_;
    QWidget* mailFrame_;
    QComboBox* cboPrinter_;
    QSpinBox* txtCopies_;
    QLabel* lblType_;
    QLabel* lblPath_;
    QLineEdit* txtFontN_;
    QLineEdit* txtFontC_;
    QLineEdit* txtPdfPath_;
    QCheckBox* chkOpenPdf_;
    QLineEdit* txtFrom_;
    QLineEdit* txtTo_;
    QLineEdit* txtSubject_;
    QPlainTextEdit* txtBody_;
    QCheckBox* chkShowMail_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
    QPushButton* cmdSetup_;
    QPushButton* cmdAdvanced_;
    QPushButton* cmdClose_;
};

}  // namespace velmarp::reports
