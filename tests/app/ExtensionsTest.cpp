// Extension components loaded through the real plugin loader into a whole
// program: a data window's save hook reaches them and one of them vetoes the
// save; the viewer asks them for actions; a component reaches a member of
// the application object by name; a component's statistic shows the
// services' margins in a view.
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "prints/frmStat.h"
#include "reports/prints/PrintsFixture.h"
#include "dialogs/frmVoid.h"
#include "dispatch/Dispatcher.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPopups.h"
#include "forms/CheckField.h"
#include "forms/FieldTable.h"
#include "forms/RecordForm.h"
#include "viewer/frmView.h"

namespace velmarp::test {
namespace {

// A price-list window: the smallest record window over a company table.
forms::RecordFormSetup PriceListSetup() {
    forms::RecordFormSetup s;
    s.formName = "frmListini";
    s.title = "Listini";
    s.table = "TabLis";
    s.source = "listini";
    s.keyColumn = "Codice";
    s.keyField = "txt(0)";
    s.hookPrefix = "Listini";
    s.fields = {forms::FieldSpec("txt(0)", "Codice").checked(forms::CheckText, 20).mandatory().bound("Codice"),
                forms::FieldSpec("txt(1)", "Descrizione").checked(forms::CheckText, 60).bound("Descrizione")};
    return s;
}

class Extensions : public ProgramSession {
protected:
    // The two test components, in the company's list, before the log-on.
    void installComponents() {
        ASSERT_TRUE(QFile::copy(VELMARP_TEST_VETO_PLUGIN, pluginFolder() + "/veto.so"));
        ASSERT_TRUE(QFile::copy(VELMARP_TEST_ANSWER_PLUGIN, pluginFolder() + "/risposta.so"));
        const QString list = programFile("estensioni.ini");
        IniWrite("Estensioni", "DEMO", "estensioni.ini", iniFile());
        IniWrite("ActiveX", "001", "Prova.Veto", list);
        IniWrite("Prova.Veto", "Path", "veto.so", list);
        IniWrite("ActiveX", "002", "Prova.Risposta", list);
        IniWrite("Prova.Risposta", "Path", "risposta.so", list);
    }
    QString storedPriceList(const QString& code) {
        db::Recordset r = app().cnn->query("SELECT Descrizione FROM TabLis WHERE Codice = ?", {Value(code)});
        return r.isEmpty() ? QStringLiteral("<assente>") : r.text("Descrizione");
    }
};

TEST_P(Extensions, AComponentVetoesARecordSaveThroughTheWindowsHook) {
    installComponents();
    login();
    ASSERT_EQ(host_.extensions().table().size(), 2u);
    forms::RecordForm form(*app().cnn, PriceListSetup(), "Administrator");
    form.Init();
    qobject_cast<QLineEdit*>(form.control("txt(0)"))->setText("PROVA");
    qobject_cast<QLineEdit*>(form.control("txt(1)"))->setText("Listino di prova");
    const qsizetype before = prompter_.shown.size();
    EXPECT_TRUE(form.DataOK());
    EXPECT_FALSE(form.SaveData());
    EXPECT_EQ(storedPriceList("PROVA"), "<assente>");
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.control("txt(1)"))->text(), "Listino di prova");
    EXPECT_EQ(prompter_.since(before), QStringList());

    // Without components the same save goes through.
    host_.extensions().ReleaseExtensions();
    EXPECT_TRUE(form.SaveData());
    EXPECT_EQ(storedPriceList("PROVA"), "Listino di prova");
}

TEST_P(Extensions, TheViewerOffersAComponentsActionsAndAComponentCallsTheApplicationByName) {
    installComponents();
    login();
    app().ShowView("SELECT Codice FROM TabLis ORDER BY Codice", "");
    ASSERT_EQ(window_.mdiArea()->subWindowList().size(), 1);
    auto* view = dynamic_cast<frmView*>(window_.mdiArea()->subWindowList().front()->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ViewTitle, "Visualizzazione");
    const std::vector<ViewAction> context = view->MenuEntries(true);
    ASSERT_EQ(context.size(), 1u);
    EXPECT_EQ(context[0].key, "activex\\prova");
    EXPECT_EQ(context[0].caption, "Da Visualizzatore");
    EXPECT_EQ(context[0].imageKey, "servizi");

    app().cnn->execute("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckemnotaaccreditocliente) VALUES (?, ?, ?)",
                       {Value("NCC"), Value("Nota di credito a cliente"), Value(true)});
    QVariant reply;
    EXPECT_EQ(host_.extensions().RunExtensionHook(QVariantList{"Automatismo", "NCC"}, &reply), 0);
    EXPECT_EQ(reply.toInt(), 1);
}

// Warnings written to the log while it lives.
class LogCapture {
public:
    LogCapture() {
        sink_ = &lines;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            sink_->append(text);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QStringList lines;

private:
    static inline QStringList* sink_ = nullptr;
    QtMessageHandler previous_;
};

TEST_P(Extensions, AComponentSomeoneElseCouldHaveReplacedIsLeftOutAndLogged) {
    installComponents();
    const QString file = QFileInfo(pluginFolder() + "/risposta.so").canonicalFilePath();
    const QFileDevice::Permissions proper = QFile::permissions(file);
    const QFileDevice::Permissions folderProper = QFile::permissions(pluginFolder());
    struct Case {
        const char* what;
        std::function<bool()> spoil;
        std::vector<bool> started;  // each listed component (a failed one ends the list)
        QString logged;             // what the log says of the one left out
    };
    const std::vector<Case> cases = {
        {"proper", [] { return true; }, {true, true}, {}},
        {"file writable by others", [&] { return QFile::setPermissions(file, proper | QFileDevice::WriteOther); },
         {true, false}, "il file " + file + " è scrivibile da altri utenti"},
        {"file writable by its group", [&] { return QFile::setPermissions(file, proper | QFileDevice::WriteGroup); },
         {true, false}, "il file " + file + " è scrivibile da altri utenti"},
        {"folder writable by others",
         [&] { return QFile::setPermissions(pluginFolder(), folderProper | QFileDevice::WriteOther); }, {false, false},
         "la cartella " + QFileInfo(pluginFolder()).canonicalFilePath() + " è scrivibile da altri utenti"},
        {"file of another user",
         [&] { return ::geteuid() == 0 && ::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0; },
         {true, false}, "il file " + file + " appartiene a un altro utente"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.spoil()) {
            std::cout << "skipped (" << c.what << "): only the superuser can give a file away\n";
            continue;
        }
        LogCapture log;
        host_.logins = {{"Administrator"}};
        if (first) login();
        else ASSERT_TRUE(session_->RestartSession());
        first = false;
        const auto& table = host_.extensions().table();
        ASSERT_EQ(table.size(), c.started.size());
        for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].Component != nullptr, c.started[i]) << i;
        if (!c.logged.isEmpty()) {
            const QString line = log.lines.filter("not started").join(" | ");
            EXPECT_TRUE(line.contains(c.logged)) << line.toStdString();
        }
        QFile::setPermissions(file, proper);
        QFile::setPermissions(pluginFolder(), folderProper);
        if (::geteuid() == 0) (void)::chown(QFile::encodeName(file).constData(), 0, 0);
    }
}

// A component calls the members that hand it the program's windows: each
// answers as its own (out arguments after the answer, objects as pointers);
// none says it is not available yet.
TEST_P(Extensions, AComponentReachesTheWindowMembersOfTheApplication) {
    installComponents();
    login();
    const auto call = [this](const QString& member, const QVariantList& arguments) {
        QVariant reply;
        EXPECT_EQ(host_.extensions().RunExtensionHook(QVariantList{"Call", member, arguments}, &reply), 0) << member.toStdString();
        return reply;
    };
    const qsizetype shownBefore = prompter_.shown.size();
    ScriptedPopups popups;
    ScriptedFileDialogs files;
    QTemporaryDir folder;

    // The popup menu: the key chosen and the text typed into it.
    popups.choose("uno");
    EXPECT_EQ(call("DoPopup", {"uno;due", "Uno;Due", ";", "", false, false}).toList(), (QVariantList{"uno", ""}));
    // The file dialogs: the name chosen after 0; a cancel answers 32755 and the name given.
    files.answer(folder.filePath("scelto.txt"));
    EXPECT_EQ(call("ShowCommonDialog", {1, "Apri", "", "txt", folder.path()}).toList(),
              (QVariantList{0, folder.filePath("scelto.txt")}));
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked()[0].kind, FileDialogRequest::Open);
    EXPECT_EQ(files.asked()[0].dir, folder.path());
    files.answer(QString());
    EXPECT_EQ(call("ShowCommonDialog", {2, "Salva", "a.txt", "txt", "/non/esiste"}).toList(),
              (QVariantList{32755, "a.txt"}));
    EXPECT_EQ(files.asked()[1].dir, app().programFolder() + "/a.txt");
    EXPECT_EQ(call("ShowCommonDialog", {3, "", "b.txt", "", ""}).toList(), (QVariantList{0, "b.txt"}));

    // The standard popup actions on a grid of the form given: a key that is none of them answers false.
    app().ShowView("SELECT Codice FROM TabLis ORDER BY Codice", "");
    QWidget* view = window_.mdiArea()->subWindowList().front()->widget();
    EXPECT_EQ(call("PopupExec", {"nessuna", "codice", "", "", QVariant::fromValue<QObject*>(view)}).toList(),
              (QVariantList{false, ""}));
    EXPECT_EQ(call("PopupExec", {"pop\\cancel", "codice", "", "", QVariant::fromValue<QObject*>(view)}).toList().value(0),
              true);

    // Objects: the menu bar, the session's printer, a new frame not yet shown.
    EXPECT_EQ(call("GetMenuBar", {}).value<QObject*>(), &window_.commandBar());
    QPrinter* printer = call("GetPrinter", {}).value<QPrinter*>();
    ASSERT_NE(printer, nullptr);
    auto* empty = dynamic_cast<frmVoid*>(call("GetFormVoid", {}).value<QObject*>());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isVisible());

    // A guest window hosted in a new child-window frame, then detached and its frame closed.
    QWidget oldParent;
    auto* guest = new QWidget(&oldParent);
    const int before = int(window_.mdiArea()->subWindowList().size());
    auto* frame = dynamic_cast<frmVoid*>(call("GuestFormLoad", {QVariant::fromValue<QObject*>(guest)}).value<QObject*>());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Child(), guest);
    EXPECT_EQ(guest->parentWidget(), frame);
    EXPECT_EQ(guest->property("Parent").value<QObject*>(), frame);
    EXPECT_EQ(guest->property("OldParenthWnd").value<QObject*>(), &oldParent);
    EXPECT_EQ(int(window_.mdiArea()->subWindowList().size()), before + 1);
    EXPECT_EQ(call("GuestFormUnload", {QVariant::fromValue<QObject*>(frame)}).toInt(), 0);
    EXPECT_EQ(call("EraseGuestForms", {}).toInt(), 0);
    // Detached: its frame closes and, unloading, gives the guest back to its old parent.
    guest->setProperty("ParentForm", QVariant::fromValue<QObject*>(frame));
    EXPECT_EQ(call("MDIChildUnload", {QVariant::fromValue<QObject*>(guest)}).toInt(), 0);
    EXPECT_EQ(guest->parentWidget(), &oldParent);
    EXPECT_FALSE(guest->isVisible());
    EXPECT_FALSE(guest->property("ParentForm").isValid());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(window_.mdiArea()->subWindowList().size()), before);

    // The lookup list on a field (closed at once, as Esc would: nothing chosen).
    {
        ModalCloser closer;
        QLineEdit field;
        EXPECT_EQ(call("Browse", {QVariant::fromValue<QObject*>(&field), "SELECT Codice, Descrizione FROM TabLis",
                                  "Codice", "", -1, -1, "Listini", "Codice"}),
                  QVariant(false));
    }

    // The menu rebuilt from the rows given, then from the profile's own menu.
    const QVariantMap heading{{"ID", 1}, {"mnuName", "mnuprova"}, {"mnuParent", "mnumain"}, {"Descrizione", "&Prova"}};
    const QVariantMap entry{{"ID", 2}, {"mnuParent", "mnuprova"}, {"Chiave", "app\\quit"}, {"Descrizione", "&Esci"}};
    EXPECT_EQ(call("AppMenuInit", QVariantList{QVariant(QVariantList{heading, entry})}).toInt(), 0);
    EXPECT_NE(window_.commandBar().findBand("mnuprova"), nullptr);
    EXPECT_TRUE(app().session().RightsFromCompany);
    EXPECT_EQ(call("AppMenuInit", {QVariantList{}}).toInt(), 0);
    EXPECT_EQ(window_.commandBar().findBand("mnuprova"), nullptr);

    EXPECT_FALSE(prompter_.since(shownBefore).contains(kNotYetAvailable));
}

// The component's entry of the statistics window asks for the services'
// margins at the standard cost in a view: the rows are computed, the view
// opens under the statistic's title, nothing is printed. By hand: CONS sold
// 223,45 for 3,255 (shown 3,26) at a cost of 40 each, 130,20, keeps 93,25,
// 41,73 % of the value.
TEST_P(Extensions, AComponentsStatisticShowsTheServicesMarginsInAViewAndPrintsNothing) {
    installComponents();
    login();
    reports::test::PrintsData data(*app().cnn);
    data.client(QStringLiteral("ZC1"), QStringLiteral("Zeta Uno"));
    data.document(QStringLiteral("NOTA"), 1, QDate(2026, 5, 2), QStringLiteral("C"), QStringLiteral("ZC1"),
                  {{"CONS", "123.45", "1.255"}});
    data.document(QStringLiteral("NOTA"), 2, QDate(2026, 5, 3), QStringLiteral("C"), QStringLiteral("ZC1"),
                  {{"CONS", "100", "2"}});
    app().cnn->execute(QStringLiteral("UPDATE Articoli SET CostoStd = ? WHERE CodArt = 'CONS'"),
                       {Value(Decimal8::fromInt(40))});
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\statistiche")));
    QCoreApplication::processEvents();
    auto* stats = dynamic_cast<reports::frmStat*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_NE(stats, nullptr);
    QComboBox* kinds = stats->combo(QStringLiteral("cbo(1)"));
    ASSERT_EQ(kinds->itemText(kinds->count() - 1), QStringLiteral("Margini dei servizi"));
    kinds->setCurrentIndex(kinds->count() - 1);
    stats->combo(QStringLiteral("cbo(2)"))->setCurrentIndex(1);  // Costo Standard
    for (const QString& key : {QStringLiteral("txt(4)"), QStringLiteral("txt(5)")}) {
        stats->setText(key, QStringLiteral("ZC1"));
        ASSERT_TRUE(stats->Validate(0, stats->control(key)));
    }
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("margini.pdf"));
    const qsizetype shown = prompter_.shown.size();
    {
        const auto runner = AnswerPdf(pdf);
        stats->confirmButton()->click();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter_.since(shown).isEmpty()) << prompter_.since(shown).join('|').toStdString();
    EXPECT_FALSE(QFile::exists(pdf)) << "the view replaces the print";
    auto* view = dynamic_cast<frmView*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Visualizzatore - Venduto per articolo (con margini)"));
    ASSERT_EQ(view->grid()->dataRowCount(), 1);
    DataGrid& grid = *view->grid();
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("Servizio")).toText(), QStringLiteral("CONS"));
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("Quantita")).toDecimal(), Decimal8::fromUnits(326000000));
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("ValoreVenduto")).toMoney(), Money::fromUnits(2234500));
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("CostoVenduto")).toMoney(), Money::fromUnits(1302000));
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("Margine")).toMoney(), Money::fromUnits(932500));
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("Margine%")).toDecimal(), Decimal8::fromUnits(4173000000));
}

VELMARP_ON_BOTH_ENGINES(Extensions);

}  // namespace
}  // namespace velmarp::test
