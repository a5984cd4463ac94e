/*
 * Lets the user pick a print layout from a list and shows the title, description and a sample of
 * the highlighted one. The folders given to the constructor feed both the list and the search for
 * samples. Each change of row runs preview(), which reads the sample's texts and then has the
 * print context's report object draw it in the embedded viewer. Confirm stores the highlighted
 * name in chosen_ before accepting the dialog.
 */
#include "prints/frmPrtTemplate.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "call/cReport.h"
#include "core/AppError.h"
#include "engine/TemplateReader.h"
#include "lookup/ReportFileLookup.h"
#include "prints/LayoutChoices.h"
#include "prints/PrintContext.h"
#include "windows/ReportViewer.h"

namespace velmarp::reports {

namespace {
const QString kNoDescription = QStringLiteral("Descrizione non disponibile.");
const QString kPreviewTitle = QStringLiteral("Anteprima documento");
}  // namespace

// The shipped folder comes first and is present even when no program folder is given, so the
// result is never empty. On a case-sensitive file system, folders differing only in case, such as
// Resources and RESOURCES, are both searched.
QStringList frmPrtTemplate::LayoutFolders(const QString& programFolder) {
    QStringList folders{ShippedTemplatesFolder()};
    if (!programFolder.isEmpty()) {
        // The folders' names in any case.
        const QDir program(programFolder);
        for (const QString& r : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (r.compare(QLatin1String("Resources"), Qt::CaseInsensitive) == 0)
                for (const QString& l : QDir(program.filePath(r)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                    if (l.compare(QLatin1String("Layouts"), Qt::CaseInsensitive) == 0)
                        folders << QDir(program.filePath(r)).filePath(l);
    }
    return folders;
}

frmPrtTemplate::frmPrtTemplate(const QString& category, const QStringList& folders, QWidget* parent)
    : QDialog(parent), folders_(folders) {
    setObjectName(QStringLiteral("frmPrtTemplate"));
    setWindowTitle(QStringLiteral("Seleziona un modello di stampa"));
    auto* main = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Modelli disponibili:"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstModelli"));
    left->addWidget(list_, 1);
    body->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* about = new QGroupBox(QStringLiteral("Descrizione"), this);
    auto* aboutLayout = new QVBoxLayout(about);
    title_ = new QLabel(QStringLiteral("Titolo:"), about);
    description_ = new QLabel(kNoDescription, about);
    description_->setWordWrap(true);
    aboutLayout->addWidget(title_);
    aboutLayout->addWidget(description_);
    right->addWidget(about);
    auto* sample = new QGroupBox(QStringLiteral("Anteprima"), this);
    auto* sampleLayout = new QVBoxLayout(sample);
    viewer_ = new ReportViewer(sample);
    sampleLayout->addWidget(viewer_);
    right->addWidget(sample, 1);
    body->addLayout(right, 2);
    main->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    confirm_ = new QPushButton(QStringLiteral("&Conferma"), this);
    auto* exit = new QPushButton(QStringLiteral("&Esci"), this);
    buttons->addWidget(confirm_);
    buttons->addStretch();
    buttons->addWidget(exit);
    main->addLayout(buttons);
    resize(900, 600);
    // With no current row chosen_ becomes empty and the dialog is still accepted, so an accepted
    // result can come with an empty name.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        chosen_ = list_->currentItem() ? list_->currentItem()->text() : QString();
        accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the list is filled, so that selecting row 0 below already shows its
    // preview. With an empty list no row is selected and the initial texts remain.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { preview(); });
    list_->addItems(LayoutChoices(category, folders_));
    if (list_->count() > 0) list_->setCurrentRow(0);
}

// Everything is reset first, so a layout without a readable sample doesn't keep the title,
// description or pages of the previous one.
void frmPrtTemplate::preview() {
    viewer_->setReport(nullptr);
    title_->setText(QStringLiteral("Titolo:"));
    description_->setText(kNoDescription);
    if (!list_->currentItem()) return;
    setCursor(Qt::WaitCursor);
    // Lets the cleared panel and the wait cursor appear before the slower reading and drawing,
    // which run on this same thread.
    QApplication::processEvents();
    const QString sample = LayoutSample(list_->currentItem()->text(), folders_);
    try {
        if (!sample.isEmpty()) {
            const ReportTemplate tpl = ReadTemplateFile(sample);
            title_->setText(QStringLiteral("Titolo: ") + tpl.title);
            if (!tpl.description.trimmed().isEmpty()) description_->setText(tpl.description);
        }
    } catch (const AppError&) {
        // An unreadable sample shows no title; the report call below says why.
    }
    const PrintContext context = CurrentPrintContext();
    if (cReport* report = context.report) {
        report->Init();
        report->OutputType = OutputFourTiles;
        report->Title = kPreviewTitle;
        report->Destination = DestinationPreview;
        report->ImpostaViewer(viewer_);
        // When no sample is found, the call still gets the path where one would be: for a layout
        // named LayoutA, sample_LayoutA in the first folder. The report can then name the file it
        // misses.
        report->StampaReport(sample.isEmpty() ? QDir(folders_.value(0)).filePath(QStringLiteral("sample_") +
                                                                                  list_->currentItem()->text())
                                              : sample,
                             kPreviewTitle, std::nullopt, DestinationPreview, 1, report->DefaultPrinter);
        // The report object belongs to the print context, not to this dialog. Taking the viewer
        // off again keeps it from holding a widget that is deleted with the dialog.
        report->ImpostaViewer(nullptr);
    }
    viewer_->zoomToWidth();
    unsetCursor();
}

}  // namespace velmarp::reports
