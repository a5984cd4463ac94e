#pragma once
// The control panel: a tree of sections; the lists of users and profiles,
// from which the users editor creates, edits and deletes them; the local
// settings of the user.

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace velmarp {

class cApplication;
class frmUsrMgr;
class MailSettingsPane;
class SecretStore;

class frmConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmConfig(cApplication& app, QWidget* parent = nullptr);

    QString Section;  // the node selected when the panel first shows ("VELMAR\USRMGR")
    bool IsLoaded = false;

    enum Action { Properties = 0, New = 1, Remove = 2 };

    // Sets the panel up; the first activation then selects Section.
    void Init();
    // Shows a node as if clicked: a folder lists its children, a leaf its pane.
    void SelezionaNodoPannello(QTreeWidgetItem* node);
    bool selectSection(const QString& key);
    // New, delete or properties of the selected list item (users or profiles).
    void GestioneUtenteProfilo(Action action);
    // The right-button popup of the list.
    void MenuUtentiProfili();
    // "&Salva" of the local settings.
    void SalvaImpostazioni();

    QString currentSection() const { return currentSection_; }
    QTreeWidget* tree() const { return tvw_; }
    QTreeWidget* list() const { return lvw_; }
    QCheckBox* setting(int index) const;
    QWidget* settingsPane() const { return settingsPane_; }
    MailSettingsPane* mailPane() const { return mailPane_; }

    // How the users editor is shown (modal by default); tests answer it.
    std::function<void(frmUsrMgr&)> showEditor;
    // Turns the report object's template-update mode on for the session.
    std::function<void()> enableReportUpdateMode;
    // Where the mail page keeps the account's password (the user's secret store by default).
    std::function<std::unique_ptr<SecretStore>()> openSecrets;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildWindow();
    void buildTree();
    void hidePanes();
    void prepareList(const QString& tag, const QStringList& captions, const QList<int>& twips);
    void ElencoUtenti();
    void ElencoProfili();
    void fillList(const QString& sql);
    void ImpostazioniLocali();

    cApplication& app_;
    QTreeWidget* tvw_ = nullptr;
    QTreeWidget* lvw_ = nullptr;
    QWidget* settingsPane_ = nullptr;
    MailSettingsPane* mailPane_ = nullptr;
    QCheckBox* chk_[3] = {};
    QString currentSection_;
    QString listTag_;
    bool activated_ = false;
};

}  // namespace velmarp
