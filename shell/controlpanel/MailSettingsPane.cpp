/*
 * Fills a form from the first stored mail account and writes it back to the same place. The
 * settings store is opened anew by each load() and save(), so nothing stays open while the user
 * types. save() checks the sender and the server, puts the password in the secret store if one is
 * needed, merges the account into freshly read settings and then notifies the host. The password
 * takes a separate path: load() does not read it back, and a placeholder stands for it.
 */
#include "controlpanel/MailSettingsPane.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "core/Prompt.h"
#include "mail/MailAddress.h"
#include "mail/MailSettings.h"
#include "secrets/SecretStore.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Posta elettronica");

QLineEdit* named(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    // The object name is the key field() searches by, so renaming a control here also changes what
    // its callers must ask for.
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

MailSettingsPane::MailSettingsPane(SettingsOpener openSettings, SecretsOpener openSecrets, QWidget* parent)
    : QWidget(parent), openSettings_(std::move(openSettings)), openSecrets_(std::move(openSecrets)) {
    setObjectName(QStringLiteral("MailSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Account di posta da cui questa postazione invia documenti e stampe"), this));
    auto* form = new QFormLayout;
    sender_ = named("txtMittente", this);
    name_ = named("txtNomeMittente", this);
    server_ = named("txtServer", this);
    port_ = named("txtPorta", this);
    port_->setValidator(new QIntValidator(0, 65535, port_));
    port_->setMaximumWidth(70);
    port_->setPlaceholderText(QStringLiteral("predefinita"));
    tls_ = new QComboBox(this);
    tls_->setObjectName(QStringLiteral("cboProtezione"));
    // Each entry carries its MailTlsMode as item data. load() and save() go through that data and
    // not through the position, so entries can be reordered or reworded without changing what is
    // stored.
    tls_->addItem(QStringLiteral("STARTTLS"), int(MailTlsMode::StartTls));
    tls_->addItem(QStringLiteral("SSL/TLS"), int(MailTlsMode::Implicit));
    tls_->addItem(QStringLiteral("Nessuna (solo server interno dello studio)"), int(MailTlsMode::None));
    user_ = named("txtUtente", this);
    password_ = named("txtPassword", this);
    password_->setEchoMode(QLineEdit::Password);
    caFile_ = named("txtCertificati", this);

    form->addRow(QStringLiteral("Indirizzo del mittente"), sender_);
    form->addRow(QStringLiteral("Nome del mittente"), name_);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(server_, 1);
    serverRow->addWidget(new QLabel(QStringLiteral("Porta"), this));
    serverRow->addWidget(port_);
    form->addRow(QStringLiteral("Server SMTP"), serverRow);
    form->addRow(QStringLiteral("Protezione"), tls_);
    auto* loginRow = new QHBoxLayout;
    loginRow->addWidget(user_, 1);
    loginRow->addWidget(new QLabel(QStringLiteral("Password"), this));
    loginRow->addWidget(password_, 1);
    form->addRow(QStringLiteral("Utente"), loginRow);
    form->addRow(QStringLiteral("Certificati aggiuntivi"), caFile_);
    outer->addLayout(form);

    auto* save = new QPushButton(QStringLiteral("&Salva"), this);
    save->setObjectName(QStringLiteral("cmdSalvaPosta"));
    outer->addWidget(save, 0, Qt::AlignLeft);
    outer->addStretch();
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
}

// Null when no line edit below the pane bears that name; the protection combo box is not a
// QLineEdit and is reached through protection().
QLineEdit* MailSettingsPane::field(const QString& name) const { return findChild<QLineEdit*>(name); }

void MailSettingsPane::load() {
    const std::unique_ptr<QSettings> store = openSettings_();
    const MailSettings settings = LoadMailSettings(*store);
    // With no account stored yet, a default MailAccount fills the form, so the first use takes the
    // same path as later ones.
    const MailAccount account = settings.accounts.empty() ? MailAccount() : settings.accounts.front();
    sender_->setText(account.sender);
    name_->setText(account.displayName);
    server_->setText(account.server);
    // Port 0 stands for "no port chosen": it is shown as an empty box with the "predefinita"
    // placeholder, and save() turns the empty box back into 0 because toInt() of an empty text is
    // 0. A stored 587 is shown as "587".
    port_->setText(account.port > 0 ? QString::number(account.port) : QString());
    tls_->setCurrentIndex(tls_->findData(int(account.tls)));
    user_->setText(account.user);
    password_->clear();
    // The hint appears only for an account with a login, where leaving the box empty has a
    // meaning.
    password_->setPlaceholderText(account.user.isEmpty() ? QString() : QStringLiteral("(invariata)"));
    caFile_->setText(settings.caFile);
}

bool MailSettingsPane::save() {
    MailAccount account;
    account.sender = sender_->text().trimmed();
    account.displayName = name_->text().trimmed();
    account.server = server_->text().trimmed();
    account.port = port_->text().toInt();
    account.tls = MailTlsMode(tls_->currentData().toInt());
    account.user = user_->text().trimmed();
    // Both checks come before any store is opened, so a refused form changes nothing and the focus
    // goes to the field to correct.
    if (!IsPlainMailAddress(account.sender)) {
        ShowMessage(QStringLiteral("Indicare un indirizzo del mittente valido."), kTitle, PromptIcon::Warning);
        sender_->setFocus();
        return false;
    }
    if (account.server.isEmpty() || account.server.contains(QLatin1Char(' '))) {
        ShowMessage(QStringLiteral("Indicare il server SMTP."), kTitle, PromptIcon::Warning);
        server_->setFocus();
        return false;
    }
    const std::unique_ptr<SecretStore> secrets = openSecrets_();
    const std::unique_ptr<QSettings> store = openSettings_();
    // The settings are read again here and not kept from load(), so that replacing the first
    // account writes back the others as they now stand.
    MailSettings settings = LoadMailSettings(*store);
    const MailAccount previous = settings.accounts.empty() ? MailAccount() : settings.accounts.front();
    // A password left empty keeps the one stored for the same sender.
    const bool keepPassword = password_->text().isEmpty() && previous.sender == account.sender;
    // The secret store matters only when there is a login and a password to write. An account
    // without a user, or with its password kept, can be saved even if openSecrets_() returned
    // null. This step precedes SaveMailSettings, so a password that cannot be stored leaves the
    // settings as they were.
    if (!account.user.isEmpty() && !keepPassword) {
        if (!secrets || !SetMailPassword(*secrets, account, password_->text())) {
            ShowMessage(QStringLiteral("Impossibile conservare la password nell'archivio sicuro dell'utente."), kTitle,
                        PromptIcon::Error);
            return false;
        }
    }
    if (settings.accounts.empty()) settings.accounts.push_back(account);
    else settings.accounts.front() = account;
    settings.caFile = caFile_->text().trimmed();
    SaveMailSettings(*store, settings);
    // Pending changes are written out before the host is told that the mail settings changed.
    store->sync();
    // Emptying the box makes a second save with the same sender count as "password unchanged".
    password_->clear();
    password_->setPlaceholderText(account.user.isEmpty() ? QString() : QStringLiteral("(invariata)"));
    host::Host().MailSettingsChanged();
    ShowMessage(QStringLiteral("Impostazioni di posta salvate."), kTitle, PromptIcon::Information);
    return true;
}

}  // namespace velmarp
