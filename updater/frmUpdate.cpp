/*
 * Asks for the installation folder by hand and hands it back only once it has been accepted. The
 * buttons lead to browse(), confirm() and reject(); the last two record the outcome in tag_ before
 * closing, and AskInstallationFolder() reads that after the modal loop ends.
 */
#include "frmUpdate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "InstallationLookup.h"
#include "core/FileDialogs.h"
#include "dialogs/Twips.h"

namespace velmarp::updater {

frmUpdate::frmUpdate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("V.E.L.M.A.R. - Aggiornamento"));
    auto* reason = new QLabel(QStringLiteral("Impossibile recuperare le informazioni di installazione di V.E.L.M.A.R.. "
                                             "La versione attualmente installata potrebbe risultare obsoleta oppure "
                                             "l'utente non dispone dei diritti di accesso al registro si sistema."),
                              this);
    reason->setWordWrap(true);
    auto* ask = new QLabel(
        QStringLiteral("Specificare manualmente il percorso completo della cartella di installazione di V.E.L.M.A.R. :"),
        this);
    ask->setWordWrap(true);
    folder_ = new QLineEdit(this);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setToolTip(QStringLiteral("Cerca la cartella di Velmar..."));
    browse_->setFixedWidth(Px(375));
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Annulla"), this);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reason);
    layout->addWidget(ask);
    layout->addLayout(folderRow);
    layout->addLayout(buttons);
    setMinimumWidth(Px(6500));

    connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// Trimmed here, so the check in confirm() and the caller get the same text, without blanks typed
// or pasted around it.
QString frmUpdate::folder() const { return folder_->text().trimmed(); }

// The picker is given the folder typed so far. Giving up there returns an empty string, which
// leaves the field as it was.
void frmUpdate::browse() {
    const QString chosen =
        CurrentFileDialogs().getExistingDirectory(this, QStringLiteral("Posizionamento cartella di V.E.L.M.A.R."), folder());
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

// A refused folder leaves the prompt open with its text, so the user can correct it and try again.
void frmUpdate::confirm() {
    if (!AcceptChosenFolder(folder())) return;
    tag_ = QStringLiteral("OK");
    accept();
}

void frmUpdate::reject() {
    tag_ = QStringLiteral("CANCEL");
    QDialog::reject();
}

// The prompt is a local object, so its field can still be read after exec() has hidden it. Any tag
// other than "OK" gives nullopt, whatever the field holds.
std::optional<QString> AskInstallationFolder(QWidget* parent) {
    frmUpdate prompt(parent);
    prompt.exec();
    if (prompt.Tag() != QLatin1String("OK")) return std::nullopt;
    return prompt.folder();
}

}  // namespace velmarp::updater
