/*
 * Builds a dialog with a section tree on the left and, on the right, one of three widgets: a list,
 * the local settings or the mail page. Init() fills the tree, the first show event selects
 * Section, and from then on SelezionaNodoPannello() decides what is visible. It also sets
 * currentSection_, which the list's menu and double click read to know whether they act on users
 * or profiles. Changes made through the users editor end by showing the current node again, which
 * reloads the list.
 */
#include "controlpanel/frmConfig.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QHash>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "controlpanel/MailSettingsPane.h"
#include "secrets/SecretStore.h"
#include "session/SettingsStore.h"
#include "forms/FormControls.h"
#include "menus/PopupMenus.h"
#include "users/frmUsrMgr.h"

namespace velmarp {

namespace {

const QString kUsers = QStringLiteral("USERS");
const QString kProfiles = QStringLiteral("PROFILES");
const QString kSettings = QStringLiteral("SETTINGS");
const QString kMail = QStringLiteral("MAIL");
const QString kSettingsKey = QStringLiteral("Settings");
// Setting names by check box index: entry 0 belongs to chk_[0] and entry 1 to chk_[1]. The third
// box has no name here because its state is not stored.
const char* const kSettingItems[] = {"RisolviProblemaPagine", "ResolveEMailAddress"};
const QString kControlPanelKey = QStringLiteral("tools\\controlpanel");

QString nodeKey(const QTreeWidgetItem* node) { return node->data(0, Qt::UserRole).toString(); }

// The key's form decides how a node behaves: "VELMAR\USRMGR" has a backslash and is a folder,
// "USERS" has none and is a leaf. A new leaf therefore needs a key without a backslash, even
// though it sits below a folder.
bool isFolder(const QString& key) {
    return key.compare(QStringLiteral("VELMAR"), Qt::CaseInsensitive) == 0 || key.contains(QLatin1Char('\\'));
}

}  // namespace

frmConfig::frmConfig(cApplication& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("frmConfig"));
    setModal(true);
    // Default hooks, which a caller may replace after construction. enableReportUpdateMode gets no
    // default, so it is tested before it is called.
    showEditor = [](frmUsrMgr& editor) { editor.exec(); };
    openSecrets = [] { return OpenSecretStore(); };
    buildWindow();
}

void frmConfig::buildWindow() {
    setWindowTitle(QStringLiteral("Pannello di controllo"));
    auto* outer = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;
    tvw_ = new QTreeWidget(this);
    tvw_->setObjectName(QStringLiteral("tvw"));
    tvw_->setHeaderHidden(true);
    // Sizes are given in twips and divided by 15 to get pixels: 3000 / 15 is 200 and 5000 / 15 is
    // 333.
    tvw_->setMinimumWidth(3000 / 15);
    tvw_->setMaximumWidth(5000 / 15);
    panes->addWidget(tvw_);
    lvw_ = new QTreeWidget(this);
    lvw_->setObjectName(QStringLiteral("lvw"));
    lvw_->setRootIsDecorated(false);
    lvw_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvw_->setContextMenuPolicy(Qt::CustomContextMenu);
    panes->addWidget(lvw_, 1);

    settingsPane_ = new QWidget(this);
    settingsPane_->setObjectName(QStringLiteral("Frame1"));
    auto* settings = new QVBoxLayout(settingsPane_);
    settings->addWidget(new QLabel(
        QStringLiteral("In questa sezione è possibile impostare parametri ed opzioni a livello locale"), settingsPane_));
    // The order fixes the meaning of each index: the first two captions must match kSettingItems,
    // and the third is the report-update switch that the code addresses as chk_[2].
    const QString captions[] = {
        QStringLiteral("Risolvi problema del numero copie in fase di stampa"),
        QStringLiteral("Attiva la risoluzione degli indirizzi E-mail nell'invio automatico documenti"),
        QStringLiteral("Attiva la modalità di aggiornamento reports di stampa"),
    };
    for (int i = 0; i < 3; ++i) {
        chk_[i] = new QCheckBox(captions[i], settingsPane_);
        forms::SetControlName(chk_[i], QStringLiteral("chk"), i);
        settings->addWidget(chk_[i]);
    }
    auto* save = new QPushButton(QStringLiteral("&Salva"), settingsPane_);
    forms::SetControlName(save, QStringLiteral("cmd"), 0);
    settings->addWidget(save, 0, Qt::AlignLeft);
    settings->addStretch();
    panes->addWidget(settingsPane_, 1);
    // Both lambdas look up their source when the page calls them, so an openSecrets replaced after
    // construction is still the one used.
    mailPane_ = new MailSettingsPane([this] { return OpenUserSettingsStore(app_.session().AppName); },
                                     [this] { return openSecrets(); }, this);
    panes->addWidget(mailPane_, 1);
    outer->addLayout(panes, 1);
    // Closed by its button as well as by Esc.
    auto* close = new QPushButton(QStringLiteral("&Chiudi"), this);
    forms::SetControlName(close, QStringLiteral("cmd"), 99);
    // Push buttons in a dialog are auto-default, so without this Enter could press the close
    // button.
    close->setAutoDefault(false);
    outer->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    outer->addWidget(status);

    connect(tvw_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { SelezionaNodoPannello(node); });
    connect(lvw_, &QTreeWidget::itemDoubleClicked, this, [this] { GestioneUtenteProfilo(Properties); });
    connect(lvw_, &QWidget::customContextMenuRequested, this, [this] { MenuUtentiProfili(); });
    connect(save, &QPushButton::clicked, this, [this] { SalvaImpostazioni(); });
}

// Parents must come before their children in the table, since each child looks its parent up in
// byKey. A parent not yet inserted would give a null pointer and an item attached to no tree.
void frmConfig::buildTree() {
    tvw_->clear();
    struct Node {
        const char* key;
        const char* text;
        const char* parent;
    };
    const Node nodes[] = {
        {"VELMAR", "V.E.L.M.A.R.", nullptr},
        {"VELMAR\\USRMGR", "Utenti e profili", "VELMAR"},
        {"USERS", "Utenti", "VELMAR\\USRMGR"},
        {"PROFILES", "Profili", "VELMAR\\USRMGR"},
        {"VELMAR\\LOCALSETTINGS", "Impostazioni locali", "VELMAR"},
        {"SETTINGS", "Parametri", "VELMAR\\LOCALSETTINGS"},
        {"MAIL", "Posta elettronica", "VELMAR\\LOCALSETTINGS"},
    };
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const Node& n : nodes) {
        QTreeWidgetItem* item = n.parent ? new QTreeWidgetItem(byKey.value(QString::fromLatin1(n.parent)))
                                         : new QTreeWidgetItem(tvw_);
        item->setText(0, QString::fromUtf8(n.text));
        item->setData(0, Qt::UserRole, QString::fromLatin1(n.key));
        byKey.insert(QString::fromLatin1(n.key), item);
    }
    tvw_->expandAll();
}

void frmConfig::Init() {
    // A panel already on show is only brought to the front; rebuilding the tree would lose the
    // user's current node.
    if (IsLoaded) {
        raise();
        return;
    }
    resize(800, 600);
    buildTree();
    hidePanes();
}

void frmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Section is applied on the first show only, so a later show event does not move the user away
    // from the node chosen since.
    if (activated_) return;
    activated_ = true;
    if (!Section.isEmpty()) selectSection(Section);
    IsLoaded = true;
}

// Letter case is ignored, so "users" finds "USERS". An unknown key returns false and leaves the
// panel as it was.
bool frmConfig::selectSection(const QString& key) {
    for (QTreeWidgetItemIterator it(tvw_); *it; ++it) {
        if (nodeKey(*it).compare(key, Qt::CaseInsensitive) == 0) {
            tvw_->setCurrentItem(*it);
            (*it)->setExpanded(true);
            // Setting the current item does not emit itemClicked, so the node's content has to be
            // shown by an explicit call.
            SelezionaNodoPannello(*it);
            return true;
        }
    }
    return false;
}

// The three widgets share the right-hand side; each path that shows one hides them all first.
void frmConfig::hidePanes() {
    settingsPane_->hide();
    mailPane_->hide();
    lvw_->hide();
}

void frmConfig::SelezionaNodoPannello(QTreeWidgetItem* node) {
    // Null arrives here when a refresh asks for the tree's current item and there is none.
    if (!node) return;
    const QString key = nodeKey(node);
    if (isFolder(key)) {
        hidePanes();
        // An empty section makes the menu and the double click do nothing on a folder's list. The
        // tag is emptied as well because the list is cut to one column below, and prepareList()
        // must then set its columns up again.
        currentSection_.clear();
        listTag_.clear();
        lvw_->clear();
        lvw_->setColumnCount(1);
        lvw_->setHeaderLabels({QString()});
        lvw_->setColumnWidth(0, 4000 / 15);
        for (int i = 0; i < node->childCount(); ++i) {
            auto* item = new QTreeWidgetItem(lvw_);
            item->setText(0, node->child(i)->text(0));
            item->setData(0, Qt::UserRole, QStringLiteral("K%1").arg(i + 1));
        }
        lvw_->show();
        return;
    }
    currentSection_ = key.toUpper();
    if (currentSection_ == kUsers) ElencoUtenti();
    else if (currentSection_ == kProfiles) ElencoProfili();
    else if (currentSection_ == kSettings) ImpostazioniLocali();
    else if (currentSection_ == kMail) {
        hidePanes();
        // The page is reloaded at each visit, so text typed but not saved is replaced by the
        // stored account.
        mailPane_->load();
        mailPane_->show();
    }
}

void frmConfig::prepareList(const QString& tag, const QStringList& captions, const QList<int>& twips) {
    hidePanes();
    // Columns are set up only when the kind of list changes. Refreshing the same list, as after an
    // edit, keeps the widths the user has dragged.
    if (listTag_ != tag) {
        lvw_->setColumnCount(int(captions.size()));
        lvw_->setHeaderLabels(captions);
        for (int c = 0; c < twips.size(); ++c) lvw_->setColumnWidth(c, twips[c] / 15);
        listTag_ = tag;
    }
    lvw_->clear();
    lvw_->show();
}

void frmConfig::ElencoUtenti() {
    // Captions, widths and selected fields correspond by position. The first column must stay the
    // code, because GestioneUtenteProfilo() passes its text to the editor as ItemName.
    prepareList(kUsers, {QStringLiteral("Codice"), QStringLiteral("Nome completo"), QStringLiteral("Profilo")},
                {1600, 3000, 3000});
    fillList(QStringLiteral("SELECT Codice, Nominativo, Profilo FROM Accounts ORDER BY Codice"));
}

void frmConfig::ElencoProfili() {
    prepareList(kProfiles, {QStringLiteral("Profilo"), QStringLiteral("Descrizione")}, {1600, 4000});
    fillList(QStringLiteral("SELECT Profilo, Descrizione FROM Profiles ORDER BY Profilo"));
}

// One item per row of the base database, keyed "K1", "K2" ...; a failing
// statement leaves the list with what was read.
void frmConfig::fillList(const QString& sql) {
    int n = 0;
    try {
        app_.cnnb->forEachRow(sql, {}, [&](const db::RowView& row) {
            auto* item = new QTreeWidgetItem(lvw_);
            item->setData(0, Qt::UserRole, QStringLiteral("K%1").arg(++n));
            // The list's column count sets how many fields are read, so prepareList() has to run
            // before this.
            for (int c = 0; c < lvw_->columnCount(); ++c) item->setText(c, row.value(c).toText());
            return true;
        });
    } catch (const std::exception&) {
    }
}

void frmConfig::ImpostazioniLocali() {
    hidePanes();
    settingsPane_->show();
    settingsPane_->setEnabled(true);
    for (int i = 0; i < 2; ++i)
        chk_[i]->setChecked(app_.GetSetting(kSettingsKey, QString::fromLatin1(kSettingItems[i])).toInt() != 0);
    // This box starts unchecked at each visit, since the mode is not stored, and is enabled only
    // for those who may administer the panel.
    chk_[2]->setChecked(false);
    chk_[2]->setEnabled(host::MayAdminister(kControlPanelKey));
}

// The two flags need the right to write the panel; the report-update switch,
// which lets every print rewrite the office's shared templates, the right to
// administer it. Refused, nothing is saved.
void frmConfig::SalvaImpostazioni() {
    // Both rights are checked before the first SaveSetting(), so a refusal over the third box does
    // not leave the first two half saved.
    if (!host::CheckMayWrite(kControlPanelKey, windowTitle())) return;
    if (chk_[2]->isChecked() && !host::CheckMayAdminister(kControlPanelKey, windowTitle())) return;
    for (int i = 0; i < 2; ++i)
        app_.SaveSetting(kSettingsKey, QString::fromLatin1(kSettingItems[i]),
                         chk_[i]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (chk_[2]->isChecked() && enableReportUpdateMode) enableReportUpdateMode();
}

QCheckBox* frmConfig::setting(int index) const { return chk_[index]; }

// Identifiers and captions are paired by position, "del" with "Elimina" for example, so the two
// lists must keep the same order and length. A choice that matches no identifier does nothing.
void frmConfig::MenuUtentiProfili() {
    QString captions;
    if (currentSection_ == kUsers) captions = QStringLiteral("Nuovo utente...;Elimina;-;Proprietà");
    else if (currentSection_ == kProfiles) captions = QStringLiteral("Nuovo profilo...;Elimina;-;Proprietà");
    else return;
    const QString chosen = ShowPopupMenu(QStringLiteral("new;del;-;edit"), captions);
    if (chosen == QLatin1String("new")) GestioneUtenteProfilo(New);
    else if (chosen == QLatin1String("del")) GestioneUtenteProfilo(Remove);
    else if (chosen == QLatin1String("edit")) GestioneUtenteProfilo(Properties);
}

void frmConfig::GestioneUtenteProfilo(Action action) {
    int type = -1;
    if (currentSection_ == kUsers) type = 0;
    else if (currentSection_ == kProfiles) type = 1;
    if (type < 0) return;
    QTreeWidgetItem* item = lvw_->currentItem();
    // Only New works without a selected row; the other actions take their name from it.
    if (action != New && !item) return;
    {
        // The type and name are set before Delete() or Init() runs, and a deletion does not go
        // through showEditor. The block ends the editor's life before the list is reloaded.
        frmUsrMgr editor(app_, this);
        editor.ItemType = type;
        editor.ItemName = action == New ? QString() : item->text(0);
        if (action == Remove) {
            editor.Delete();
        } else {
            editor.Init();
            showEditor(editor);
        }
    }
    // Reloading clears the list and destroys its items, so the item pointer taken above must not
    // be used after this call.
    SelezionaNodoPannello(tvw_->currentItem());
}

// The close button and Esc both reach this through reject(). Clearing the flag lets the next
// Init() rebuild the tree instead of merely raising the window.
void frmConfig::done(int result) {
    IsLoaded = false;
    QDialog::done(result);
}

}  // namespace velmarp
