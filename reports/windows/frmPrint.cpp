/*
 * Runs the output dialog from its public fields and writes the user's choices back to them.
 * showModal loads the controls through load, then runs the dialog; chooseTile either opens a
 * tile's panel or, for the preview and the grid, confirms at once. confirm copies the controls
 * into the fields and clears CancelSelected, while reject puts back the printer that was current
 * at loading. chosen_ is the tile that confirm acts on and active_ the one whose panel is open, so
 * the two can differ. The current printer is shared with code outside the dialog and changes as
 * soon as one is picked in the list.
 */
#include "windows/frmPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/AppError.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/Twips.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"
#include "files/FileSystem.h"
#include "files/ProgramFolders.h"
#include "grid/UserSettingsStore.h"
#include "print/DirectPrinter.h"
#include "print/PrintDialog.h"
#include "print/PrinterHelpers.h"

namespace velmarp::reports {
namespace {

constexpr int kTileWidth = Px(2115);
constexpr int kTileHeight = Px(2500);
constexpr int kTileGap = Px(60);
constexpr int kHeight = Px(3000);
constexpr int kAdvancedHeight = Px(4400);
constexpr int kMaxCopies = 999;

const QColor kEnabledFrame(Qt::white);
const QColor kDisabledFrame(224, 224, 224);
const QColor kHoverFrame(240, 240, 255);

struct TileText {
    const char* caption;
    QStyle::StandardPixmap picture;
};
// Entry 0 is a filler, so that a tile's number, 1 to 5, is its index here and in tiles_.
const TileText kTiles[6] = {
    {"", QStyle::SP_CustomBase},
    {"Stampante", QStyle::SP_ComputerIcon},
    {"Anteprima di stampa", QStyle::SP_FileDialogContentsView},
    {"Salva come PDF", QStyle::SP_DialogSaveButton},
    {"Invia tramite E-mail", QStyle::SP_DirLinkIcon},
    {"Visualizza in formato griglia", QStyle::SP_FileDialogDetailedView},
};

// Makes a folder ready for a file name to be appended directly. Either kind of slash at the end is
// accepted, so "C:\Docs\" stays as it is and "C:\Docs" becomes "C:\Docs/".
QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

// "Arial" with 9.5 gives "Arial (9.5 pt)"; without a name the size is not shown either.
QString FontText(const QString& name, double size) {
    if (name.isEmpty()) return QString();
    return QStringLiteral("%1 (%2 pt)").arg(name, QString::number(size));
}

}  // namespace

frmPrint::frmPrint(UserSettingsStore* settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("frmPrint"));
    setModal(true);
    for (int i = 1; i <= 5; ++i) {
        Tile& t = tiles_[size_t(i)];
        t.frame = new QFrame(this);
        t.frame->setObjectName(QStringLiteral("pnlTile%1").arg(i));
        t.frame->setFrameShape(QFrame::StyledPanel);
        t.frame->setAutoFillBackground(true);
        t.frame->setGeometry(0, 0, kTileWidth, kTileHeight);
        t.picture = new QToolButton(t.frame);
        // Every picture drawn at one size, whatever sizes the style's icons come in.
        const QSize pictureSize(64, 64);
        const QPixmap pixmap = style()->standardIcon(kTiles[i].picture).pixmap(pictureSize);
        // A style may hand back a smaller pixmap than the one asked for, so the result is measured
        // and scaled up if needed.
        t.picture->setIcon(QIcon(pixmap.size() == pictureSize
                                     ? pixmap
                                     : pixmap.scaled(pictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        t.picture->setIconSize(pictureSize);
        t.picture->setAutoRaise(true);
        t.picture->setGeometry((kTileWidth - 96) / 2, 16, 96, 96);
        t.caption = new QLabel(QString::fromUtf8(kTiles[i].caption), t.frame);
        t.caption->setAlignment(Qt::AlignCenter);
        t.caption->setWordWrap(true);
        t.caption->setGeometry(4, 116, kTileWidth - 8, 44);
        // i is captured by value, because the loop variable is gone by the time of a click.
        connect(t.picture, &QToolButton::clicked, this, [this, i] { chooseTile(i); });
        // A frame and a label have no clicked signal, so their mouse events go through
        // eventFilter.
        t.frame->installEventFilter(this);
        t.caption->installEventFilter(this);
    }

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("pnlOptions"));
    panel_->hide();
    frames_ = new QStackedWidget(panel_);

    // The widgets made without a parent from here on get one when they are added to a layout or to
    // frames_, and are destroyed with it.
    printerFrame_ = new QGroupBox(QStringLiteral("Selezionare il dispositivo di stampa:"));
    cboPrinter_ = new QComboBox;
    txtCopies_ = new QSpinBox;
    txtCopies_->setRange(1, kMaxCopies);
    lblType_ = new QLabel;
    lblPath_ = new QLabel;
    auto* info = new QGroupBox(QStringLiteral("Informazioni"));
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(4, 2, 4, 2);
    infoLayout->addWidget(lblType_);
    infoLayout->addWidget(lblPath_);
    auto* printerForm = new QFormLayout(printerFrame_);
    printerForm->setContentsMargins(6, 4, 6, 4);
    printerForm->addRow(QStringLiteral("Stampa su"), cboPrinter_);
    printerForm->addRow(QStringLiteral("Numero di copie:"), txtCopies_);
    printerForm->addRow(info);
    // activated comes from a choice by the user and not from setCurrentIndex, so load can fill the
    // list without changing the printer through this path.
    connect(cboPrinter_, &QComboBox::activated, this, &frmPrint::printerChosen);

    pdfFrame_ = new QWidget;
    txtPdfPath_ = new QLineEdit;
    auto* cmdBrowse = new QToolButton;
    cmdBrowse->setText(QStringLiteral("..."));
    connect(cmdBrowse, &QToolButton::clicked, this, &frmPrint::browsePdf);
    chkOpenPdf_ = new QCheckBox(QStringLiteral("Apri il file al termine"));
    auto* pdfLayout = new QVBoxLayout(pdfFrame_);
    auto* pdfLabel = new QLabel(QStringLiteral("Specificare il percorso e il nome del file PDF da creare:"));
    pdfLabel->setWordWrap(true);
    pdfLayout->addWidget(pdfLabel);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPdfPath_, 1);
    pathRow->addWidget(cmdBrowse);
    pdfLayout->addLayout(pathRow);
    pdfLayout->addWidget(chkOpenPdf_);
    pdfLayout->addStretch(1);

    mailFrame_ = new QWidget;
    txtFrom_ = new QLineEdit;
    txtTo_ = new QLineEdit;
    txtSubject_ = new QLineEdit;
    txtBody_ = new QPlainTextEdit;
    chkShowMail_ = new QCheckBox(QStringLiteral("Apri messaggio prima dell'invio"));
    auto* mailForm = new QFormLayout(mailFrame_);
    mailForm->setContentsMargins(4, 0, 4, 0);
    mailForm->setVerticalSpacing(2);
    mailForm->addRow(QStringLiteral("Da:"), txtFrom_);
    mailForm->addRow(QStringLiteral("A:"), txtTo_);
    mailForm->addRow(QStringLiteral("Oggetto:"), txtSubject_);
    mailForm->addRow(txtBody_);
    mailForm->addRow(chkShowMail_);

    frames_->addWidget(printerFrame_);
    frames_->addWidget(pdfFrame_);
    frames_->addWidget(mailFrame_);

    cmdOk_ = new QPushButton(QStringLiteral("&OK"));
    cmdCancel_ = new QPushButton(QStringLiteral("&Annulla"));
    cmdSetup_ = new QPushButton(QStringLiteral("&Imposta..."));
    cmdAdvanced_ = new QPushButton(QStringLiteral("&Avanzate>>"));
    cmdOk_->setDefault(true);
    connect(cmdOk_, &QPushButton::clicked, this, &frmPrint::confirm);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmPrint::reject);
    connect(cmdAdvanced_, &QPushButton::clicked, this, &frmPrint::toggleAdvanced);
    connect(cmdSetup_, &QPushButton::clicked, this, [this] {
        const auto choice = CurrentPrintDialog().choosePrinter(
            this, PrintChoice{cboPrinter_->currentText(), txtCopies_->value()});
        if (choice) {
            // The name is matched without regard to case. If the list does not have it, the
            // selection stays, but the number of copies is still taken over.
            const int index = cboPrinter_->findText(choice->printerName, Qt::MatchFixedString);
            if (index >= 0) {
                cboPrinter_->setCurrentIndex(index);
                // setCurrentIndex does not emit activated, so the printer has to be set by this
                // call.
                printerChosen(index);
            }
            txtCopies_->setValue(choice->copies);
        }
        refreshInfo();
    });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdOk_, cmdCancel_, cmdSetup_, cmdAdvanced_}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* panelLayout = new QHBoxLayout(panel_);
    panelLayout->setContentsMargins(Px(180), Px(120), 6, 6);
    panelLayout->addWidget(frames_, 1);
    panelLayout->addLayout(buttons);

    fontsFrame_ = new QGroupBox(QStringLiteral(">> Avanzate"), this);
    txtFontN_ = new QLineEdit;
    txtFontC_ = new QLineEdit;
    auto* fontsForm = new QFormLayout(fontsFrame_);
    // Each row carries a pointer to the dialog's own font member. The lambda copies that pointer,
    // which stays valid as long as the dialog does, and chooseFont writes the new font through it.
    for (auto [label, field, font] : {std::tuple{"Carattere normale", txtFontN_, &normalFont_},
                                      std::tuple{"Carattere compresso", txtFontC_, &compressedFont_}}) {
        field->setReadOnly(true);
        auto* pick = new QToolButton;
        pick->setText(QStringLiteral("..."));
        connect(pick, &QToolButton::clicked, this, [this, font = font] { chooseFont(*font); });
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(pick);
        fontsForm->addRow(QString::fromUtf8(label), row);
    }
    fontsFrame_->hide();

    // While the tiles are shown, the panel and its buttons are not: this one cancels from there.
    cmdClose_ = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose_, &QPushButton::clicked, this, &frmPrint::reject);
}

bool frmPrint::tileEnabled(int tile) const { return tile >= 1 && tile <= 5 && tiles_[size_t(tile)].enabled; }

// isHidden tells whether the frame itself was hidden, whereas isVisible would also be false while
// the dialog is not yet on screen. load depends on this when it chooses the printer tile before
// the dialog is shown.
bool frmPrint::tileShown(int tile) const {
    return tile >= 1 && tile <= 5 && !tiles_[size_t(tile)].frame->isHidden();
}

// Disabling the picture stops its clicks, and the enabled flag makes chooseTile refuse the tile by
// any other route. The repaint passes 0 because no tile is to be drawn as hovered.
void frmPrint::AllowPDF(bool allow) {
    Tile& t = tiles_[DestinationPdf];
    t.enabled = allow;
    t.picture->setEnabled(allow);
    t.caption->setEnabled(allow);
    paintTiles(0);
}

void frmPrint::AllowEMAIL(bool allow) {
    Tile& t = tiles_[DestinationEmail];
    t.enabled = allow;
    t.picture->setEnabled(allow);
    t.caption->setEnabled(allow);
    paintTiles(0);
}

void frmPrint::showModal() {
    load();
    setWindowTitle(Title.isEmpty() ? QStringLiteral("Stampa...") : Title);
    // Set before the dialog runs, so that without a confirm the caller finds DestinationNone and
    // not the result of an earlier showing.
    Destination = DestinationNone;
    RunModal(*this);
}

// Fills the controls from the public fields and completes the fields that are empty. The order
// matters: the tiles and the window's size come first, because choosing the printer tile at the
// end needs a shown tile and openPanel works from the window's width.
void frmPrint::load() {
    layOutTiles();
    // The printer set-up shows one tile but keeps the width of four, which gives its panel room
    // beside the tile.
    const int shown = Mode == OutputWithGrid ? 5 : 4;
    setFixedSize(shown * (kTileWidth + kTileGap), kHeight);
    // The button goes in the strip below the tiles, so its height is limited to that strip less 4
    // pixels.
    const QSize closeSize(cmdClose_->sizeHint().width(), std::min(cmdClose_->sizeHint().height(), kHeight - kTileHeight - 4));
    cmdClose_->setGeometry(width() - closeSize.width() - kTileGap, kTileHeight + (kHeight - kTileHeight - closeSize.height()) / 2,
                           closeSize.width(), closeSize.height());
    if (!CodiceStampa.isEmpty() && settings_) {
        try {
            const QString key = fontsKey();
            normalFont_ = {settings_->get(key, QStringLiteral("FontNameN")),
                           settings_->get(key, QStringLiteral("FontSizeN")).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()};
            compressedFont_ = {settings_->get(key, QStringLiteral("FontNameC")),
                               settings_->get(key, QStringLiteral("FontSizeC")).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()};
        } catch (const AppError&) {
            // Fonts that cannot be read are proposed empty.
        }
    }
    cboPrinter_->clear();
    for (const QString& name : InstalledPrinters())
        if (!name.isEmpty()) cboPrinter_->addItem(name);
    // Remembered before SetPrinter below can change the current printer, because reject compares
    // with it and returns to it.
    printerAtLoad_ = CurrentPrinter().deviceName();
    if (DefaultPrinter.isEmpty()) DefaultPrinter = printerAtLoad_;
    // A name that is not in the list gives index -1, which leaves the list without a selection.
    cboPrinter_->setCurrentIndex(cboPrinter_->findText(DefaultPrinter, Qt::MatchExactly));
    if (DefaultCopies <= 0) DefaultCopies = 1;
    txtCopies_->setValue(DefaultCopies);
    // Must come before refreshInfo, which describes the current printer and not the list's entry.
    SetPrinter(DefaultPrinter);
    refreshInfo();
    // The fonts are stored under the print code, so without a code the advanced part has nothing
    // to work on.
    cmdAdvanced_->setEnabled(!CodiceStampa.isEmpty());
    if (DefaultPath.isEmpty()) DefaultPath = UserDocumentsFolder();
    // The proposed PDF paths are made by joining DefaultPath and SpoolName, so the separator has
    // to be there already.
    DefaultPath = WithSlash(DefaultPath);

    txtFrom_->setText(Mail_Sender);
    txtTo_->setText(Mail_Recipient);
    txtSubject_->setText(Mail_Subject);
    txtBody_->setPlainText(Mail_Body);
    chkShowMail_->setChecked(Mail_ShowUI);
    chkOpenPdf_->setChecked(PDF_ShowUI);
    if (Mode == OutputPrinterSetup) {
        printerFrame_->setTitle(QStringLiteral("Stampante"));
        // The set-up goes straight to the printer's panel, since there is no other tile to choose
        // from.
        chooseTile(DestinationPrinter);
    }
    // Stays true unless confirm runs to its end, so however else the dialog is closed, it counts
    // as cancelled.
    CancelSelected = true;
}

// Puts the tiles back in a row and marks no panel as open. It serves both the first showing and
// the return from a panel, where openPanel has hidden four tiles and moved the fifth to the left
// edge.
void frmPrint::layOutTiles() {
    const int count = Mode == OutputPrinterSetup ? 1 : Mode == OutputWithGrid ? 5 : 4;
    for (int i = 1; i <= 5; ++i) {
        Tile& t = tiles_[size_t(i)];
        t.frame->move((i - 1) * (kTileWidth + kTileGap), 0);
        t.frame->setVisible(i <= count);
    }
    active_ = 0;
    cmdClose_->show();
    paintTiles(0);
}

void frmPrint::paintTiles(int hovered) {
    for (int i = 1; i <= 5; ++i) {
        Tile& t = tiles_[size_t(i)];
        QPalette p = t.frame->palette();
        // Disabled is tested first, so a disabled tile keeps its grey even if its number is passed
        // as hovered.
        const QColor colour = !t.enabled ? kDisabledFrame : i == hovered ? kHoverFrame : kEnabledFrame;
        p.setColor(QPalette::Window, colour);
        t.frame->setPalette(p);
    }
}

// The panel takes the space to the right of the first tile's place and is no taller than a tile.
// The strip below remains free for the fonts that toggleAdvanced shows there.
void frmPrint::openPanel(int tile) {
    panel_->setGeometry(kTileWidth, 0, width() - kTileWidth, kTileHeight);
    panel_->raise();
    panel_->show();
    cmdClose_->hide();
    const bool printer = tile == DestinationPrinter;
    frames_->setCurrentWidget(printer ? static_cast<QWidget*>(printerFrame_)
                                      : tile == DestinationPdf ? pdfFrame_ : mailFrame_);
    cmdSetup_->setVisible(printer);
    // In the set-up the fonts are out of reach; there the button is hidden, while load merely
    // disables it when there is no print code.
    cmdAdvanced_->setVisible(printer && Mode != OutputPrinterSetup);
    // The chosen tile moves to the left edge; the others go.
    for (int i = 1; i <= 5; ++i) tiles_[size_t(i)].frame->setVisible(i == tile);
    tiles_[size_t(tile)].frame->move(0, 0);
    tiles_[size_t(tile)].frame->raise();
    active_ = tile;
}

void frmPrint::closePanel() {
    layOutTiles();
    panel_->hide();
    // The panel's buttons go with it, so an open advanced part is folded here, or the window would
    // stay tall with no button to shrink it.
    if (height() != kHeight) toggleAdvanced();
}

// Choosing the tile whose panel is open closes that panel again, so the same click opens and
// closes it. A disabled or hidden tile is ignored and leaves chosen_ as it was.
void frmPrint::chooseTile(int tile) {
    if (!tileEnabled(tile) || !tileShown(tile)) return;
    chosen_ = tile;
    switch (tile) {
    case DestinationPrinter:
        if (active_ != DestinationPrinter) openPanel(tile);
        else if (Mode != OutputPrinterSetup) closePanel();
        break;
    case DestinationPreview:
    case DestinationGrid:
        // These two have no details to fill in, so the choice of the tile is also the
        // confirmation.
        confirm();
        break;
    case DestinationPdf:
        if (active_ == tile) {
            closePanel();
        } else {
            openPanel(tile);
            // Proposed when the field is empty, so a path the user typed survives closing and
            // reopening the panel. "C:/Docs/" and "Report 12" give "C:/Docs/Report 12.pdf".
            if (txtPdfPath_->text().isEmpty()) txtPdfPath_->setText(DefaultPath + SpoolName + QStringLiteral(".pdf"));
        }
        break;
    case DestinationEmail:
        if (active_ == tile) closePanel(); else openPanel(tile);
        break;
    default:
        break;
    }
}

// Takes the choices over and closes the dialog. The printer is tried first, because a failure
// there must leave the dialog open with the public fields untouched.
void frmPrint::confirm() {
    if (chosen_ == 0) return;
    if (chosen_ == DestinationPrinter) {
        if (!SetPrinter(cboPrinter_->currentText())) {
            ShowMessage(QStringLiteral("Impossibile impostare la stampante selezionata! Verificare che la stampante sia "
                                       "disponibile o provare con un altra stampante."),
                        QString(), PromptIcon::Warning);
            return;
        }
        // Read back from the current printer after SetPrinter, so the field holds the device's own
        // name. The copies fit in a short, as the spin box stops at 999.
        DefaultPrinter = CurrentPrinter().deviceName();
        DefaultCopies = short(txtCopies_->value());
    }
    // From here SpoolName is the text of the path field, folder included, and no longer a bare
    // name. A blank field leaves it unchanged.
    if (chosen_ == DestinationPdf && !txtPdfPath_->text().trimmed().isEmpty()) SpoolName = txtPdfPath_->text().trimmed();
    // The attachment is named in the temporary folder, so DefaultPath plays no part for an e-mail.
    if (chosen_ == DestinationEmail) SpoolName = GetTempDir() + SpoolName + QStringLiteral(".pdf");
    // The fonts are saved for whichever tile was chosen. A failed save is reported and the output
    // still goes ahead, since the fonts matter for later proposals and not for closing the dialog.
    if (!CodiceStampa.isEmpty() && settings_) {
        try {
            const QString key = fontsKey();
            settings_->save(key, QStringLiteral("FontNameN"), normalFont_.name);
            settings_->save(key, QStringLiteral("FontSizeN"), QString::number(normalFont_.size));
            settings_->save(key, QStringLiteral("FontNameC"), compressedFont_.name);
            settings_->save(key, QStringLiteral("FontSizeC"), QString::number(compressedFont_.size));
        } catch (const AppError& e) {
            MngError(e, QStringLiteral("Caratteri di stampa"));
        }
    }
    Mail_Sender = txtFrom_->text();
    Mail_Recipient = txtTo_->text();
    Mail_Subject = txtSubject_->text();
    Mail_Body = txtBody_->toPlainText();
    Mail_ShowUI = chkShowMail_->isChecked();
    PDF_ShowUI = chkOpenPdf_->isChecked();
    Destination = short(chosen_);
    CancelSelected = false;
    // Called last: it ends the modal run, after which the caller reads the fields.
    QDialog::accept();
}

void frmPrint::reject() {
    // Picking from the list has already changed the current printer, so cancelling has to undo it.
    // The comparison ignores case and avoids setting the printer again when it is still the same
    // one.
    if (CurrentPrinter().deviceName().compare(printerAtLoad_, Qt::CaseInsensitive) != 0) SetPrinter(printerAtLoad_);
    QDialog::reject();
}

// The window's height is itself the record of whether the advanced part is open; there is no
// separate flag. closePanel relies on the same height, so a change to either constant affects both
// methods.
void frmPrint::toggleAdvanced() {
    if (height() == kAdvancedHeight) {
        setFixedHeight(kHeight);
        fontsFrame_->hide();
        cmdAdvanced_->setText(QStringLiteral("&Avanzate>>"));
    } else {
        setFixedHeight(kAdvancedHeight);
        fontsFrame_->setGeometry(Px(60), Px(2500), width() - Px(120), Px(1400) * 3 / 4);
        fontsFrame_->show();
        cmdAdvanced_->setText(QStringLiteral("&Avanzate<<"));
    }
}

void frmPrint::browsePdf() {
    // Starts from the path in the field, or from the same proposal that chooseTile makes if the
    // field is empty.
    const QString proposed = txtPdfPath_->text().isEmpty() ? DefaultPath + SpoolName + QStringLiteral(".pdf")
                                                           : txtPdfPath_->text();
    const QString path = CurrentFileDialogs().getSaveFileName(this, QStringLiteral("Salva come PDF..."), proposed,
                                                              QStringLiteral("PDF (*.pdf)"));
    // A cancelled file dialog returns an empty path, and the field then keeps its text.
    if (!path.isEmpty()) txtPdfPath_->setText(path);
}

void frmPrint::printerChosen(int index) {
    const QString name = cboPrinter_->itemText(index);
    // The printer changes at once and not at OK, which is what lets the information below the list
    // follow the choice. After a failure refreshInfo describes whichever printer is current.
    if (!SetPrinter(name))
        ShowMessage(QStringLiteral("Errore %1 durante la selezione della stampante %2").arg(ErrPrinter).arg(name),
                    QString(), PromptIcon::Warning);
    refreshInfo();
}

void frmPrint::refreshInfo() {
    // A printer Qt does not know gives a null info, and the two labels then show their captions
    // alone.
    const QPrinterInfo info = QPrinterInfo::printerInfo(CurrentPrinter().deviceName());
    lblType_->setText(QStringLiteral("Tipo: ") + (info.isNull() ? QString() : info.makeAndModel()));
    lblPath_->setText(QStringLiteral("Percorso: ") + (info.isNull() ? QString() : info.location()));
    txtFontN_->setText(FontText(normalFont_.name, normalFont_.size));
    txtFontC_->setText(FontText(compressedFont_.name, compressedFont_.size));
}

// Returns what the field shows, so a changed font appears here after refreshInfo has run.
QString frmPrint::normalFontText() const { return txtFontN_->text(); }
QString frmPrint::compressedFontText() const { return txtFontC_->text(); }

void frmPrint::setFonts(const QString& normalName, double normalSize, const QString& compressedName,
                        double compressedSize) {
    normalFont_ = {normalName, normalSize};
    compressedFont_ = {compressedName, compressedSize};
    refreshInfo();
}

void frmPrint::chooseFont(FontChoice& font) {
    bool ok = false;
    // The dialog opens on the present font, with its size cut to whole points: 9.5 starts as 9,
    // and so does a font without a size. Cancelling leaves the font as it was.
    const QFont chosen = QFontDialog::getFont(&ok, QFont(font.name, int(font.size > 0 ? font.size : 9)), this);
    if (!ok) return;
    font = {chosen.family(), chosen.pointSizeF()};
    refreshInfo();
}

// A print code "ABC" gives the key "Stampe\ABC". Both callers first check that the code is not
// empty, so fonts are not stored under the bare prefix.
QString frmPrint::fontsKey() const { return QStringLiteral("Stampe\\") + CodiceStampa; }

// Gives the frames and captions the behaviour of buttons. The pictures are not watched here, as
// they report their clicks through their own signal.
bool frmPrint::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 1; i <= 5; ++i) {
        const Tile& t = tiles_[size_t(i)];
        if (watched != t.frame && watched != t.caption) continue;
        if (event->type() == QEvent::Enter && watched == t.frame) {
            // With no panel open, the chosen tile follows the mouse. Once a panel is open, moving
            // over its tile must not change what OK confirms.
            if (chosen_ != i && active_ == 0) chosen_ = i;
            paintTiles(t.enabled ? i : 0);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The e-mail tile's caption is never clickable: the tile is chosen through its picture.
            if (watched == t.caption && (i == DestinationEmail || !t.caption->isEnabled())) return true;
            chooseTile(i);
            // The event ends here. Passed on, a release on the caption could also reach the frame
            // below it, and the tile would be chosen twice, closing the panel just opened.
            return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmarp::reports
