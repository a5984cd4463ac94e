#include "session/FrmPath.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "session/DatabaseLocation.h"
#include "session/Session.h"

namespace velmarp {

FrmPath::FrmPath(int mode, const QString& baseLocation, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Configurazione aziende e archivi"));
    txtPath_ = new QLineEdit(baseLocation);
    auto* browseButton = new QPushButton(QStringLiteral("..."));
    browseButton->setToolTip(QStringLiteral("Cerca archivio DBDIBASE ..."));
    auto* refresh = new QPushButton(QStringLiteral("&Aggiorna"));
    lsv_ = new QTreeWidget;
    lsv_->setHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Denominazione"), QStringLiteral("Percorso archivio"),
                           QStringLiteral("Percorso reports")});
    lsv_->setRootIsDecorated(false);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&Conferma"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Esci"), QDialogButtonBox::RejectRole);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPath_);
    pathRow->addWidget(browseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Percorso archivio di base:")));
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(QStringLiteral("Aziende correntemente installate:")));
    layout->addWidget(lsv_);
    layout->addWidget(refresh, 0, Qt::AlignRight);
    layout->addWidget(buttons);
    resize(700, 420);

    connect(browseButton, &QPushButton::clicked, this, &FrmPath::browse);
    connect(refresh, &QPushButton::clicked, this, &FrmPath::loadCompanies);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmPath::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    loadCompanies();
}

QString FrmPath::path() const { return txtPath_->text().trimmed(); }

void FrmPath::loadCompanies() {
    lsv_->clear();
    const QString location = path();
    if (IsAccessArchive(location)) return;
    try {
        const db::ConnectionSettings settings = LocationSettings(location, BaseDbPasswordSetting());
        if (location.isEmpty() || !DatabaseExists(settings)) {
            ShowMessage(QStringLiteral("Specificare un nome di file valido ed esistente!"), QString(), PromptIcon::Warning);
            txtPath_->setFocus();
            return;
        }
        auto base = db::OpenConnection(settings);
        base->forEachRow(QStringLiteral("SELECT Codice_Ditta, Denominazione, PercorsoMDB, ReportsPath FROM TabDitte "
                                        "ORDER BY Codice_Ditta"),
                         {}, [&](const db::RowView& row) {
                             lsv_->addTopLevelItem(new QTreeWidgetItem(
                                 {row.value(0).toText(), row.value(1).toText(), row.value(2).toText(), row.value(3).toText()}));
                             return true;
                         });
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Recupero aziende installate"));
    }
}

void FrmPath::browse() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Ricerca archivi"), path(),
                                                      QStringLiteral("Archivio di base (*.db)"));
    if (!file.isEmpty()) txtPath_->setText(file);
}

void FrmPath::confirm() {
    const QString location = path();
    if (location.isEmpty()) {
        ShowMessage(QStringLiteral("Attenzione! E' necessario specificare il percorso per l'archivio DBDIBASE !"),
                    QString(), PromptIcon::Warning);
        return;
    }
    bool exists = false;
    try {
        exists = !IsAccessArchive(location) && DatabaseExists(LocationSettings(location, BaseDbPasswordSetting()));
    } catch (const std::exception&) {
    }
    if (!exists) {
        ShowMessage(QStringLiteral("Attenzione! L'archivio %1 non esiste nella posizione specificata!").arg(location),
                    QString(), PromptIcon::Warning);
        txtPath_->setFocus();
        return;
    }
    accept();
}

}  // namespace velmarp
