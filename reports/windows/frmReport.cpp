/*
 * Shows a drawn report in a preview window with a bar for moving between pages, zooming, printing
 * and exporting to PDF. The bar's buttons act on the viewer, which holds the report and the page,
 * and the page label follows the viewer's pageChanged signal. Printing and exporting take the
 * report from the viewer, so both work on what is on show. instance keeps one window for repeated
 * use, and showReport replaces its contents.
 */
#include "windows/frmReport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "engine/ReportError.h"
#include "files/ProgramFolders.h"
#include "output/ReportOutput.h"
#include "print/DirectPrinter.h"
#include "print/PrintDialog.h"

namespace velmarp::reports {
namespace {

QToolButton* ToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// Shared by printing and exporting, so a failed output leaves the preview open for another try.
void ShowOutputError(const ReportError& e) {
    ShowMessage(QStringLiteral("Errore: %1\n%2").arg(e.number()).arg(e.description()), QStringLiteral("Stampa Report"),
                PromptIcon::Warning);
}

}  // namespace

frmReport::frmReport(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    viewer_ = new ReportViewer(this);
    lblPage_ = new QLabel(this);
    cboZoom_ = new QComboBox(this);
    // Each entry carries its zoom factor as data: "125%" holds 1.25. The page-width entry holds
    // 0.0, which cannot be a real zoom and so marks the case where the factor must be worked out
    // from the window.
    for (int percent : {50, 75, 100, 125, 150, 200}) cboZoom_->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    cboZoom_->addItem(QStringLiteral("Larghezza pagina"), 0.0);
    cboZoom_->setCurrentIndex(cboZoom_->count() - 1);

    auto* first = ToolButton(this, QStyle::SP_MediaSkipBackward, QStringLiteral("Prima pagina"));
    auto* previous = ToolButton(this, QStyle::SP_MediaSeekBackward, QStringLiteral("Pagina precedente"));
    auto* next = ToolButton(this, QStyle::SP_MediaSeekForward, QStringLiteral("Pagina successiva"));
    auto* last = ToolButton(this, QStyle::SP_MediaSkipForward, QStringLiteral("Ultima pagina"));
    auto* print = ToolButton(this, QStyle::SP_DialogYesButton, QStringLiteral("Stampa"));
    auto* exportPdf = ToolButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("Esporta in PDF"));
    auto* closeButton = ToolButton(this, QStyle::SP_DialogCloseButton, QStringLiteral("Chiudi"));
    closeButton->setObjectName(QStringLiteral("cmdChiudi"));
    closeButton->setText(QStringLiteral("&Chiudi"));
    closeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(first, &QToolButton::clicked, viewer_, &ReportViewer::firstPage);
    connect(previous, &QToolButton::clicked, viewer_, &ReportViewer::previousPage);
    connect(next, &QToolButton::clicked, viewer_, &ReportViewer::nextPage);
    connect(last, &QToolButton::clicked, viewer_, &ReportViewer::lastPage);
    connect(print, &QToolButton::clicked, this, &frmReport::printReport);
    connect(exportPdf, &QToolButton::clicked, this, &frmReport::exportReport);
    // activated also comes when the user picks the entry already selected, so the page width can
    // be fitted again after the window has been resized.
    connect(cboZoom_, &QComboBox::activated, this, [this](int index) {
        const double zoom = cboZoom_->itemData(index).toDouble();
        if (zoom > 0) viewer_->setZoom(zoom); else viewer_->zoomToWidth();
    });
    // Connected before any report is set, so the first setReport already fills in the label.
    connect(viewer_, &ReportViewer::pageChanged, this, &frmReport::refreshPageInfo);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{print, exportPdf, first, previous, lblPage_, next, last, cboZoom_})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(viewer_, 1);
    resize(900, 700);
    refreshPageInfo(0, 0);
}

// Reads the title before the pointer is moved to the viewer, because report is empty after that. A
// null report is accepted and gives the plain window title and an empty view.
void frmReport::showReport(std::shared_ptr<const DrawnReport> report, const QString& outputName) {
    outputName_ = outputName;
    if (report && !report->title.isEmpty())
        setWindowTitle(QStringLiteral("Anteprima di stampa - %1").arg(report->title));
    else
        setWindowTitle(QStringLiteral("Anteprima di stampa"));
    viewer_->setReport(std::move(report));
    // Shown before the zoom is set, since zoomToWidth measures the viewport, which has its real
    // size once the window is laid out.
    if (isMinimized()) showNormal(); else show();
    raise();
    activateWindow();
    // Opened at the page's width; a zoom the user chose stays for the next report.
    const double zoom = cboZoom_->currentData().toDouble();
    // The list's entry decides, not the viewer's present zoom: a zoom made with the keys or the
    // wheel does not change the list and is replaced here.
    if (zoom > 0) viewer_->setZoom(zoom); else viewer_->zoomToWidth();
}

void frmReport::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not close on Esc as a dialog does, so it is handled here. With a
    // modifier held the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmReport::refreshPageInfo(int page, int count) {
    lblPage_->setText(QStringLiteral(" Pagina %1 di %2 ").arg(page).arg(count));
}

void frmReport::printReport() {
    const auto& report = viewer_->report();
    if (!report) return;
    // The choice starts from the current printer and one copy; cancelling it prints nothing.
    const auto choice = CurrentPrintDialog().choosePrinter(this, PrintChoice{CurrentPrinter().deviceName(), 1});
    if (!choice) return;
    try {
        PrintReport(*report, PrintJob{choice->printerName, choice->copies, QString()});
    } catch (const ReportError& e) {
        ShowOutputError(e);
    }
}

void frmReport::exportReport() {
    const auto& report = viewer_->report();
    if (!report) return;
    // The user's documents folder, the name of what is printed (a document's type, year and number).
    QString name = QFileInfo(outputName_).fileName();
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name.chop(4);
    name = (name.isEmpty() ? report->title : name) + QStringLiteral(".pdf");
    QString path = CurrentFileDialogs().getSaveFileName(this, QStringLiteral("Salva come PDF..."),
                                                        QDir(UserDocumentsFolder()).filePath(name),
                                                        QStringLiteral("PDF (*.pdf)"));
    // Empty when the user cancels; no file is written then.
    if (path.isEmpty()) return;
    try {
        WritePdf(*report, path);
    } catch (const ReportError& e) {
        ShowOutputError(e);
    }
}

// Creates the window on first use. QPointer turns null if the window is destroyed, so the next
// call makes a new one instead of returning a dangling reference. Closing merely hides the window,
// which keeps the zoom selected in the list for the next report.
frmReport& frmReport::instance() {
    static QPointer<frmReport> window;
    if (!window) window = new frmReport;
    return *window;
}

}  // namespace velmarp::reports
