/*
 * Drives the output dialog as a user would and checks what comes back to the report object. An
 * action is installed as the modal runner, then the report or the window opens the dialog; the
 * action clicks tiles and fills fields, and the dialog's result decides between confirmation and
 * cancel. Choices such as destination, file name and mail data are then read from the report.
 * Other tests cover printer setup, saved fonts, layout, the writing of a PDF and the sender of an
 * e-mail.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <functional>

#include "ReportCallFixtures.h"
#include "StudioMailer.h"
#include "dialogs/ModalRunner.h"
#include "files/FileSystem.h"
#include "grid/UserSettingsStore.h"
#include "windows/frmPrint.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

// Plays the user's part in the output dialog: the action runs on the loaded
// window; the dialog's result is what the buttons left.
ScopedModalRunner Play(std::function<void(frmPrint&)> action) {
    // The action is captured by copy because the runner calls it after Play has returned.
    return ScopedModalRunner([action](QDialog& dialog) {
        // A cast to a reference throws if some other dialog opens, so the action cannot run on the
        // wrong window.
        auto& window = dynamic_cast<frmPrint&>(dialog);
        action(window);
        return dialog.result();
    });
}

}  // namespace

TEST_F(ReportCallTest, OutputDialogChoicesComeBackToTheReportObject) {
    struct Case {
        const char* what;
        short outputType;
        bool allowPdf;
        std::function<void(frmPrint&)> user;
        bool confirmed;
        short destination;
        QString spoolName;   // expected afterwards
    };
    const QString typed = out.filePath(QStringLiteral("scelto.pdf"));
    // The preview and grid tiles confirm as soon as they are chosen, so their actions are a single
    // call. The PDF and e-mail tiles open a panel and need confirm() after the fields are filled.
    // The cases that end in reject() expect DestinationNone and the title as spool name.
    const std::vector<Case> cases = {
        {"preview confirms at once", OutputFourTiles, true, [](frmPrint& w) { w.chooseTile(2); }, true,
         DestinationPreview, QStringLiteral("Estratto conto")},
        {"PDF with a typed path", OutputFourTiles, true,
         [&](frmPrint& w) {
             w.chooseTile(3);
             // The proposal is the DefaultPath folder with the report's title as file name.
             EXPECT_EQ(w.pdfPathField().text(), QStringLiteral("/archivio/pdf/Estratto conto.pdf"));
             w.pdfPathField().setText(typed);
             w.openPdfBox().setChecked(false);
             w.confirm();
         },
         true, DestinationPdf, typed},
        {"PDF with the path emptied keeps the name", OutputFourTiles, true,
         [](frmPrint& w) {
             w.chooseTile(3);
             // With no path typed the dialog still confirms, and SpoolName stays the title instead
             // of becoming empty.
             w.pdfPathField().clear();
             w.confirm();
         },
         true, DestinationPdf, QStringLiteral("Estratto conto")},
        {"PDF not allowed ignores its tile", OutputFourTiles, false,
         [](frmPrint& w) {
             EXPECT_FALSE(w.tileEnabled(3));
             w.chooseTile(3);
             // Choosing a disabled tile changes nothing: 0 means that no tile is chosen.
             EXPECT_EQ(w.chosenTile(), 0);
             w.reject();
         },
         false, DestinationNone, QStringLiteral("Estratto conto")},
        {"e-mail goes through the temporary folder", OutputFourTiles, true,
         [](frmPrint& w) {
             w.chooseTile(4);
             EXPECT_EQ(w.mailSubjectField().text(), QStringLiteral("Estratto conto"));
             w.mailToField().setText(QStringLiteral("rossi@example.com"));
             w.mailBodyField().setPlainText(QStringLiteral("Buongiorno"));
             w.showMailBox().setChecked(false);
             w.confirm();
         },
         true, DestinationEmail, GetTempDir() + QStringLiteral("Estratto conto.pdf")},
        {"grid tile only where offered", OutputFourTiles, true,
         [](frmPrint& w) {
             // OutputFourTiles hides tile 5, and choosing it from code must not confirm the dialog
             // either. OutputWithGrid, in the next case, is what offers it.
             EXPECT_FALSE(w.tileShown(5));
             w.chooseTile(5);
             w.reject();
         },
         false, DestinationNone, QStringLiteral("Estratto conto")},
        {"grid view", OutputWithGrid, true, [](frmPrint& w) { w.chooseTile(5); }, true, DestinationGrid,
         QStringLiteral("Estratto conto")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same report object goes through the whole list, so it is set up again before each
        // case and the choices of one do not leak into the next.
        report->Init();
        report->Title = QStringLiteral("Estratto conto");
        report->DefaultPath = QStringLiteral("/archivio/pdf");
        report->OutputType = c.outputType;
        report->AllowPDF = c.allowPdf;
        report->Destination = DestinationPrinter;  // a cancel must clear it
        // The runner must be in place before GetReportOutput opens the dialog, and it stays in
        // force until the end of this round.
        const auto runner = Play(c.user);
        EXPECT_EQ(report->GetReportOutput(), c.confirmed);
        EXPECT_EQ(report->Destination, c.destination);
        EXPECT_EQ(report->SpoolName, c.spoolName);
        EXPECT_EQ(report->Mail_Subject, QStringLiteral("Estratto conto"));
        // The mail fields are compared only where the action typed them.
        if (c.destination == DestinationEmail) {
            EXPECT_EQ(report->Mail_Recipient, QStringLiteral("rossi@example.com"));
            EXPECT_EQ(report->Mail_Body, QStringLiteral("Buongiorno"));
            EXPECT_FALSE(report->Mail_ShowUI);
        }
        // Only the typed path case clears the open box, which comes back as PDF_ShowUI; the other
        // PDF case leaves the box as it was.
        if (c.destination == DestinationPdf && c.spoolName == typed) {
            EXPECT_FALSE(report->PDF_ShowUI);
        }
    }
}

TEST_F(ReportCallTest, OutputDialogRefusedPrinterThenCancelIsACancellation) {
    // The printer tile cannot confirm a printer the system does not have.
    report->Title = QStringLiteral("Stampa prova");
    report->DefaultPrinter = QStringLiteral("Stampante che non esiste");
    const auto runner = Play([](frmPrint& w) {
        w.chooseTile(1);
        w.confirm();
        // CancelSelected stays true until a confirmation succeeds, so a refused printer leaves the
        // dialog as if nothing had been pressed.
        EXPECT_TRUE(w.CancelSelected);  // still open, unconfirmed
        w.reject();
    });
    // The answer is queued before the dialog opens, because the message appears during confirm().
    prompts.answer(PromptAnswer::Ok);
    EXPECT_FALSE(report->GetReportOutput());
    EXPECT_EQ(report->Destination, DestinationNone);
    // Just one message: the cancel that follows asks nothing more.
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(prompts.asked()[0].text.startsWith(QStringLiteral("Impossibile impostare la stampante selezionata!")));
}

TEST_F(ReportCallTest, PrinterSetUpOpensThePrinterPanelAtOnce) {
    frmPrint window(nullptr);
    // Mode and DefaultCopies are set before showModal, as the action already finds the window
    // loaded with them.
    window.Mode = OutputPrinterSetup;
    window.DefaultCopies = 0;
    const auto runner = Play([](frmPrint& w) {
        EXPECT_EQ(w.chosenTile(), 1);
        for (int tile = 2; tile <= 5; ++tile) EXPECT_FALSE(w.tileShown(tile)) << tile;
        // The default of 0 copies given above is raised to 1.
        EXPECT_EQ(w.copiesField().value(), 1);
        // In the normal dialog, choosing the open tile again brings the tiles back. Here there are
        // none to go back to, so the panel must stay.
        w.chooseTile(1);  // cannot close back to the tiles
        EXPECT_TRUE(w.tileShown(1));
        EXPECT_EQ(w.chosenTile(), 1);
        w.reject();
    });
    window.showModal();
    EXPECT_TRUE(window.CancelSelected);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stampa..."));
}

TEST_F(ReportCallTest, OutputDialogKeepsThePrintFontsUnderItsCode) {
    UserSettingsStore store(company.connection(), QStringLiteral("mario"));
    store.save(QStringLiteral("Stampe\\ELENCO"), QStringLiteral("FontNameN"), QStringLiteral("Liberation Serif"));
    store.save(QStringLiteral("Stampe\\ELENCO"), QStringLiteral("FontSizeN"), QStringLiteral("10"));
    {
        frmPrint window(&store);
        const auto runner = Play([](frmPrint& w) {
            EXPECT_TRUE(w.advancedButton().isEnabled());
            // Name and size come from two separate settings, FontNameN and FontSizeN, joined into
            // one text.
            EXPECT_EQ(w.normalFontText(), QStringLiteral("Liberation Serif (10 pt)"));
            w.setFonts(QStringLiteral("Liberation Sans"), 9.5, QStringLiteral("Liberation Sans Narrow"), 7);
            w.chooseTile(2);
        });
        // The code must be set before the window is shown, since it names the settings section the
        // fonts are read from and saved to.
        window.CodiceStampa = QStringLiteral("ELENCO");
        window.showModal();
        EXPECT_FALSE(window.CancelSelected);
    }
    // The size is stored with a decimal point, 9.5, even though reports show numbers with a comma.
    EXPECT_EQ(store.get(QStringLiteral("Stampe\\ELENCO"), QStringLiteral("FontSizeN")), QStringLiteral("9.5"));
    EXPECT_EQ(store.get(QStringLiteral("Stampe\\ELENCO"), QStringLiteral("FontNameC")),
              QStringLiteral("Liberation Sans Narrow"));

    // Without a CodiceStampa there is no section to keep fonts under, so the advanced button is
    // off.
    frmPrint plain(&store);
    const auto runner = Play([](frmPrint& w) {
        EXPECT_FALSE(w.advancedButton().isEnabled());
        w.reject();
    });
    plain.showModal();
}

TEST_F(ReportCallTest, OutputDialogCancelsFromItsTilesAndDrawsTheirPicturesAlike) {
    // The one "&Annulla" the user sees, under the tiles or in the open panel.
    const auto shownCancel = [](frmPrint& w) {
        QList<QPushButton*> shown;
        // isVisibleTo asks whether the button would show if the window did, which works even when
        // the window itself is not on the screen.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Annulla") && b->isVisibleTo(&w)) shown << b;
        EXPECT_EQ(shown.size(), 1);
        // With no button found this gives a null pointer, which the caller checks before using it.
        return shown.value(0);
    };
    report->Title = QStringLiteral("Estratto conto");
    report->Destination = DestinationPrinter;
    const auto runner = Play([&](frmPrint& w) {
        QList<QSize> sizes;
        for (QToolButton* picture : w.findChildren<QToolButton*>())
            if (picture->parentWidget()->objectName().startsWith(QLatin1String("pnlTile")))
                sizes << picture->iconSize() << picture->icon().availableSizes().value(0);
        // Five tiles give two sizes each: the icon size asked for and the size of the picture
        // really there. All ten must be equal, or a picture would be drawn at a different scale
        // from its neighbours.
        ASSERT_EQ(sizes.size(), 10);
        for (const QSize& s : sizes) EXPECT_EQ(s, sizes.first());

        QPushButton* underTiles = shownCancel(w);
        ASSERT_NE(underTiles, nullptr);
        EXPECT_GE(underTiles->geometry().top(), w.findChild<QFrame*>(QStringLiteral("pnlTile1"))->geometry().bottom())
            << "below the tiles, not over them";
        EXPECT_LE(underTiles->geometry().bottom(), w.height());
        w.chooseTile(3);
        QPushButton* inPanel = shownCancel(w);
        // The panel has a Cancel button of its own, and the one under the tiles must be hidden
        // while the panel is open.
        EXPECT_NE(inPanel, underTiles);
        w.chooseTile(3);  // the panel closes, the tiles come back
        EXPECT_EQ(shownCancel(w), underTiles);
        // Ends the dialog through the real button instead of reject(), so its connection is tested
        // as well.
        underTiles->click();
    });
    EXPECT_FALSE(report->GetReportOutput());
    EXPECT_EQ(report->Destination, DestinationNone);
}

// A PDF chosen in the dialog is proposed in the user's documents folder,
// under a label read whole; once written the user is told where it went,
// and that no program could open it when "Apri il file" was ticked and no
// viewer is there (as on this machine: no program is registered for PDF).
TEST_F(ReportCallTest, APdfChosenGoesToTheDocumentsFolderAndTheUserIsToldWhere) {
    QTemporaryDir config;
    const QString documents = out.filePath(QStringLiteral("Documenti"));
    ASSERT_TRUE(QDir().mkpath(documents));
    // On Linux, Qt looks up the documents folder in user-dirs.dirs under XDG_CONFIG_HOME. Pointing
    // that variable at a temporary folder keeps the test away from the user's own documents.
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    // Closing writes the buffered text to disk before anything looks the folder up.
    dirs.close();
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString written = QDir(documents).filePath(QStringLiteral("Estratto conto.pdf"));
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "to be opened" : "only saved");
        report->Init();
        report->Title = QStringLiteral("Estratto conto");
        report->PDF_ShowUI = open;
        QString proposed;
        const auto runner = Play([&](frmPrint& w) {
            // The window is really shown so that its labels are laid out and have a height to
            // measure.
            w.show();
            w.chooseTile(3);
            proposed = w.pdfPathField().text();
            // heightForWidth is the height the wrapped text needs at the label's present width; a
            // smaller label would cut off its last line.
            for (QLabel* label : w.findChildren<QLabel*>())
                if (label->isVisible() && label->text().contains(QStringLiteral("file PDF da creare")))
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the label whole";
            EXPECT_EQ(w.openPdfBox().isChecked(), open);
            w.confirm();
        });
        ASSERT_TRUE(report->GetReportOutput());
        EXPECT_EQ(proposed, written);
        // Queued between the dialog and the print, because the message about the saved file comes
        // from StampaReport.
        prompts.answer(PromptAnswer::Ok);
        // DestinationNone leaves the choice made in the dialog in force: the PDF is written
        // although the call names no destination.
        EXPECT_EQ(report->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationNone), 0);
        EXPECT_TRUE(QFile::exists(written));
        ASSERT_FALSE(prompts.asked().empty());
        const QString told = prompts.asked().back().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Il file PDF è stato salvato in:\n") + written)) << told.toStdString();
        // The sentence about the missing viewer must appear when opening was asked for and be
        // absent otherwise, so one comparison covers both rounds.
        EXPECT_EQ(told.contains(QStringLiteral("nessun programma per visualizzare i file PDF")), open) << told.toStdString();
        // Without this, the file of the first round would satisfy the existence check of the
        // second.
        QFile::remove(written);
    }
    // Puts the folder back for tests that run later in the same process.
    qputenv("XDG_CONFIG_HOME", previous);
}

// The e-mail tile looks as available as the others when mail is set up, and
// its sender is the one saved in the control panel.
TEST_F(ReportCallTest, TheMailTileOffersTheSenderOfTheControlPanel) {
    StudioMailer studio;
    // A report object of its own, created with a mailer so that the e-mail tile has something to
    // send through.
    auto mailing = CreateReportObject(company.connection(), company.settings().path, &studio.mailer, nullptr);
    mailing->Init();
    mailing->Title = QStringLiteral("Estratto conto");
    QString sender;
    const auto runner = Play([&](frmPrint& w) {
        for (QLabel* label : w.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Invia tramite E-mail")) EXPECT_TRUE(label->isEnabled());
        EXPECT_TRUE(w.tileEnabled(4));
        w.chooseTile(4);
        // Read inside the action, while the window is loaded, and compared after the dialog has
        // closed.
        sender = w.mailFromField().text();
        w.reject();
    });
    EXPECT_FALSE(mailing->GetReportOutput());
    EXPECT_EQ(sender, QStringLiteral("studio@example.it"));
}
