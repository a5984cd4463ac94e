/*
 * Presents the upgrade as a four-page wizard: an introduction, the companies to tick, the options
 * and the run. The constructor builds the pages up front, so later steps only read or change
 * widgets that already exist, and page_ holds the one on show. Stepping onto the last page calls
 * runUpgrade(), which gathers ticks and options into WizardChoices, passes them to the startUpdate
 * callback and shows its answer. That callback runs on the window's own thread, so the window is
 * busy until it returns. okSelected_ and the enabled state of cancel_ together tell whether the
 * run is pending, going on or over, and reject() relies on both.
 */
#include "frmDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ProgramFiles.h"
#include "core/Prompt.h"
#include "dialogs/GradientBand.h"
#include "dialogs/Twips.h"

namespace velmarp::updater {

namespace {

const QString kProduct = QStringLiteral("VELMARP");
const QString kTitle = QStringLiteral("Aggiornamento");

// font() gives a read-only reference, so a copy is made bold and set back. Word wrap lets a long
// text, such as the failure message on the run page, break over several lines instead of widening
// the window.
QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// startUpdate, showLog and releaseNotes are still empty while this runs. They are read only at the
// run, the click and the first show, so the owner sets them after construction.
frmDialog::frmDialog(const Installation& installation, const QString& versionText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      companies_(installation.companies) {
    setWindowTitle(kProduct + QStringLiteral(" - Installazione aggiornamento ver. ") + versionText);

    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("background: white"));
    band->setFixedHeight(Px(715));
    auto* bandLayout = new QHBoxLayout(band);
    header_ = BoldLabel(QStringLiteral("Installazione in corso di ") + kProduct + QStringLiteral(" -  aggiornamento ") +
                            versionText,
                        band);
    bandLayout->addWidget(header_);

    auto* logo = new GradientBand(this);
    logo->setFixedWidth(Px(1485));

    // The order of these calls fixes the page numbers used by showPage(), next() and previous(): 0
    // introduction, 1 companies, 2 options, 3 run. A page inserted here shifts the limits tested
    // there.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildIntroduction(installation, versionText));
    pages_->addWidget(buildCompanies(installation.companies));
    pages_->addWidget(buildOptions(installation));
    pages_->addWidget(buildRun());
    pages_->setMinimumSize(Px(7000 - 1620), Px(3300));

    auto* middle = new QHBoxLayout;
    middle->addWidget(logo);
    middle->addWidget(pages_, 1);

    prev_ = new QPushButton(QStringLiteral("< &Indietro"), this);
    next_ = new QPushButton(QStringLiteral("&Avanti >"), this);
    cancel_ = new QPushButton(QStringLiteral("&Annulla"), this);
    prev_->setEnabled(false);
    next_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(prev_);
    buttons->addWidget(next_);
    buttons->addSpacing(Px(240));
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, Px(120));
    layout->addWidget(band);
    layout->addWidget(Separator(this));
    layout->addLayout(middle, 1);
    layout->addWidget(Separator(this));
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint: the user cannot resize it, and it adapts by
    // itself when a label's text grows or buttons are hidden after the run.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(next_, &QPushButton::clicked, this, [this] { next(); });
    connect(prev_, &QPushButton::clicked, this, [this] { previous(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // log_ is created by buildRun(), so this connection has to follow the building of the pages.
    // With no showLog set, the click does nothing.
    connect(log_, &QPushButton::clicked, this, [this] {
        if (showLog) showLog();
    });
    // Comes last because it touches pages_, next_ and prev_, which must all exist by now.
    showPage(0);
}

QWidget* frmDialog::buildIntroduction(const Installation& installation, const QString& versionText) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    // An empty installedVersion means the version is unknown; buildOptions() makes the same test
    // to settle the upgrade type.
    const QString installed =
        installation.installedVersion.isEmpty() ? QStringLiteral("(non riconosciuta)") : installation.installedVersion;
    intro_ = new QLabel(
        QStringLiteral("Questo programma installerà l'aggiornamento di ") + kProduct + QStringLiteral(" versione ") +
            versionText + QStringLiteral("\n\nIl programma ha rilevato l'esistenza di un'installazione di ") + kProduct +
            QStringLiteral(" versione ") + installed + QStringLiteral(" nella cartella '") + installation.folder +
            QStringLiteral("'.\n\n(Prima di eseguire l'aggiornamento assicurarsi che non vi sia alcuna copia di "
                           "V.E.L.M.A.R. in esecuzione sul PC o in rete ed effettuare una copia di sicurezza degli "
                           "archivi delle aziende).\nPer proseguire con l'aggiornamento premere 'AVANTI', per annullare "
                           "l'intera procedura premere 'ANNULLA'."),
        page);
    intro_->setWordWrap(true);
    intro_->setMaximumWidth(Px(7000 - 1620));
    layout->addWidget(intro_);
    layout->addStretch();
    return page;
}

QWidget* frmDialog::buildCompanies(const std::vector<InstalledCompany>& companies) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BoldLabel(QStringLiteral("Selezionare le aziende da aggiornare:"), page));
    grid_ = new QTableWidget(int(companies.size()), 2, page);
    grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("Azienda")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, Px(500));
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Grid row n stands for companies_[n]. BufAziende() pairs ticks with companies by position
    // alone, so the rows must not be sorted, added or removed.
    for (int row = 0; row < int(companies.size()); ++row) {
        auto* tick = new QTableWidgetItem;
        // Without ItemIsEditable the user can tick the cell but not type into it; the name cell
        // below leaves the flag out too.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(companies[size_t(row)].selected ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(row, 0, tick);
        auto* name = new QTableWidgetItem(companies[size_t(row)].name);
        name->setToolTip(companies[size_t(row)].code);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        name->setBackground(palette().window());
        grid_->setItem(row, 1, name);
    }
    layout->addWidget(grid_, 1);
    auto* all = new QPushButton(QStringLiteral("&Selezione tutte"), page);
    auto* none = new QPushButton(QStringLiteral("&Deselezione tutte"), page);
    connect(all, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { selectAll(false); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget* frmDialog::buildOptions(const Installation& installation) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* intro = new QLabel(QStringLiteral("Se necessario, modificare le seguenti opzioni di aggiornamento:"), page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* types = new QButtonGroup(page);
    const QString explanations[2] = {
        QStringLiteral("L' aggiornamento RAPIDO è consigliato per aziende aggiornate con regolarità all'ultima versione."),
        QStringLiteral("L' aggiornamento COMPLETO è consigliato in caso di aziende relative a versioni obsolete o a "
                       "seguito di errori sugli archivi. Questa procedura potrebbe risultare molto lenta se le aziende "
                       "installate sono numerose.")};
    const QString captions[2] = {QStringLiteral("Aggiornamento RAPIDO"), QStringLiteral("Aggiornamento COMPLETO")};
    const bool unknownVersion = installation.installedVersion.isEmpty();
    for (int k = 0; k < 2; ++k) {
        type_[k] = new QRadioButton(captions[k], page);
        QFont font = type_[k]->font();
        font.setBold(true);
        type_[k]->setFont(font);
        types->addButton(type_[k], k);
        auto* text = new QLabel(explanations[k], page);
        text->setWordWrap(true);
        text->setContentsMargins(Px(300), 0, 0, 0);
        layout->addWidget(type_[k]);
        layout->addWidget(text);
        // An installation of unknown version gets the full upgrade, fixed.
        if (unknownVersion) text->setEnabled(false);
    }
    // With a known version such as "2.5.12" index 0, quick, is checked; with an empty one index 1,
    // full, is. The full button cannot be clicked in either case, so the installed version decides
    // the type, not the user.
    type_[unknownVersion ? 1 : 0]->setChecked(true);
    type_[1]->setEnabled(false);
    if (unknownVersion) type_[0]->setEnabled(false);

    const QString options[3] = {QStringLiteral("Esegui backup archivi aziende"),
                                QStringLiteral("Esegui ripristino archivi aziende"),
                                QStringLiteral("Esegui aggiornamento dei files di programma")};
    // runUpgrade() reads these boxes by index: 0 backup, 1 restore, 2 program files. The captions
    // above must keep that order.
    for (int k = 0; k < 3; ++k) {
        chk_[k] = new QCheckBox(options[k], page);
        QFont font = chk_[k]->font();
        font.setBold(true);
        chk_[k]->setFont(font);
        auto* row = new QHBoxLayout;
        row->addWidget(chk_[k]);
        if (k == 1) row->addWidget(new QLabel(QStringLiteral("(* solo in caso di  errori)"), page));
        if (k == 2 && !ProgramFilesWritable(installation.folder))
            row->addWidget(new QLabel(QStringLiteral("File di programma aggiornati dal pacchetto di sistema"), page));
        row->addStretch();
        layout->addLayout(row);
    }
    // Backup starts ticked and can be cleared. Restore starts unticked and cannot be clicked, so
    // the user's choices carry restore as false.
    chk_[0]->setChecked(true);
    chk_[1]->setEnabled(false);
    // In a folder that cannot be written the box is cleared and locked, and the label beside it
    // gives the reason. RunChosenUpgrade tests the folder again at the run, so a tick alone does
    // not start the copying.
    const bool writable = ProgramFilesWritable(installation.folder);
    chk_[2]->setChecked(writable);
    chk_[2]->setEnabled(writable);
    layout->addStretch();
    return page;
}

QWidget* frmDialog::buildRun() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    line1_ = BoldLabel(QStringLiteral("Recupero archivi in corso..."), page);
    line2_ = BoldLabel(QString(), page);
    bar_ = new QProgressBar(page);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    log_ = new QPushButton(QStringLiteral("&Visualizza file LOG"), page);
    // Stays hidden and disabled until runUpgrade() has its answer, so the log is offered only once
    // the run is over.
    log_->hide();
    log_->setEnabled(false);
    layout->addWidget(line1_);
    layout->addWidget(line2_);
    layout->addWidget(bar_);
    layout->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(log_);
    layout->addLayout(row);
    return page;
}

// Fills a copy, so companies_ keeps the ticks it was constructed with and each call reflects the
// grid as it is now. With three companies and only row 1 cleared, the second comes back with
// selected false and the others true.
std::vector<InstalledCompany> frmDialog::BufAziende() const {
    std::vector<InstalledCompany> companies = companies_;
    for (int row = 0; row < grid_->rowCount() && row < int(companies.size()); ++row)
        companies[size_t(row)].selected = grid_->item(row, 0)->checkState() == Qt::Checked;
    return companies;
}

// isChecked() also answers for a disabled button, which matters when the version is unknown and
// both are locked.
int frmDialog::TipoAggiornamento() const { return type_[0]->isChecked() ? 0 : 1; }

// repaint() draws at once. A plain setText() would wait for the event loop, which does not get its
// turn while startUpdate is working.
void frmDialog::setText(const QString& line1) {
    line1_->setText(line1);
    line1_->repaint();
}

void frmDialog::setText2(const QString& line2) {
    line2_->setText(line2);
    line2_->repaint();
}

// Fractions are cut off, not rounded: 99.9 shows as 99, while 0.5 is below 1 and is ignored. The
// bar therefore cannot be put back to 0 through here.
void frmDialog::PctValue(double value) {
    if (value >= 1 && value <= 100) bar_->setValue(int(value));
}

void frmDialog::selectAll(bool ticked) {
    for (int row = 0; row < grid_->rowCount(); ++row) grid_->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    if (grid_->rowCount() > 0) grid_->setFocus();
}

// The options page is the last before the run, so from page 2 on the button reads "&Fine". Page 3
// briefly enables prev_ as well; runUpgrade() disables it straight afterwards.
void frmDialog::showPage(int page) {
    page_ = page;
    pages_->setCurrentIndex(page);
    next_->setText(page >= 2 ? QStringLiteral("&Fine") : QStringLiteral("&Avanti >"));
    prev_->setEnabled(page >= 1);
}

// Leaving page 2 starts the run and returns only when it has ended. okSelected_ is not cleared
// again, so a window runs the upgrade at most once.
void frmDialog::next() {
    if (page_ >= 3 || okSelected_) return;
    showPage(page_ + 1);
    if (page_ == 3) runUpgrade();
}

void frmDialog::previous() {
    if (page_ <= 0 || page_ >= 3) return;
    showPage(page_ - 1);
}

void frmDialog::runUpgrade() {
    prev_->setEnabled(false);
    next_->setEnabled(false);
    cancel_->setEnabled(false);
    // Set together with the disabled buttons before any events are processed, so that a click or a
    // close handled by processEvents() can neither start a second run nor shut the window.
    okSelected_ = true;
    WizardChoices choices;
    choices.companies = BufAziende();
    choices.upgradeType = TipoAggiornamento();
    choices.backup = chk_[0]->isChecked();
    choices.restore = chk_[1]->isChecked();
    choices.programFiles = chk_[2]->isChecked();
    setText(QStringLiteral("Recupero archivi in corso..."));
    setText2(QString());
    // Gets the run page drawn before startUpdate takes over the thread.
    QApplication::processEvents();
    // With no startUpdate set the run counts as failed. The callback should answer false rather
    // than throw, because the lines after it are what make cancel_ usable again.
    const bool succeeded = startUpdate ? startUpdate(choices) : false;
    setText(succeeded ? QStringLiteral("Aggiornamento eseguito correttamente !")
                      : QStringLiteral("Attenzione: una o più aziende non sono state aggiornate correttamente; chiudere "
                                       "tutte le applicazioni e rilanciare l'aggiornamento.\nSi consiglia di "
                                       "visualizzare il file di LOG."));
    setText2(QStringLiteral("Premere 'CHIUDI' per uscire."));
    QApplication::beep();
    log_->show();
    log_->setEnabled(true);
    prev_->hide();
    next_->hide();
    cancel_->setEnabled(true);
    cancel_->setText(QStringLiteral("&Chiudi"));
}

// The flag is set only once the file is found, so later shows do not open the notes again, while a
// file missing at first is looked for at the next show.
void frmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!notesOpened_ && !releaseNotes.isEmpty() && QFileInfo(releaseNotes).isFile()) {
        notesOpened_ = true;
        QDesktopServices::openUrl(QUrl::fromLocalFile(releaseNotes));
    }
}

// Closing before the run says the upgrade is not done; during the run the
// window cannot be closed.
void frmDialog::reject() {
    // A disabled cancel_ after okSelected_ is set means the run is still going on. runUpgrade()
    // enables it at the end, and from then on closing passes without the message below.
    if (okSelected_ && !cancel_->isEnabled()) return;
    if (!okSelected_)
        ShowMessage(QStringLiteral("La procedura di aggiornamento non è stata completata. Per completare "
                                   "l'aggiornamento eseguire nuovamente la procedura."),
                    kTitle);
    QDialog::reject();
}

// A close event is accepted by default and would hide the window even during the run. Ignoring it
// leaves the decision to reject(), the same path the cancel button takes.
void frmDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

}  // namespace velmarp::updater
