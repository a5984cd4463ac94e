/*
 * Checks how layouts are listed for a document category, how a layout's sample is found, and how
 * the chooser dialog previews a layout and returns its name. The fixture copies one shipped report
 * under several names into a temporary program folder, so the tests tell files apart by name and
 * not by content. The dialog draws its preview with the report object from the print context, so
 * the provider is set before a dialog is opened.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "PrintsFixture.h"
#include "call/cReport.h"
#include "lookup/ReportFileLookup.h"
#include "prints/LayoutChoices.h"
#include "prints/PrintContext.h"
#include "prints/frmPrtTemplate.h"
#include "support/ScriptedPrompter.h"
#include "windows/ReportViewer.h"

namespace velmarp::reports::test {
namespace {

// The program folder's own layouts beside the shipped ones.
class LayoutChooser : public ::testing::Test {
protected:
    void SetUp() override {
        const QString layouts = program.filePath(QStringLiteral("resources/LAYOUTS"));
        QDir().mkpath(layouts);
        // The four names cover separate cases: a layout with its sample beside it, both in mixed
        // case, a sample whose layout is not there, and a name that starts with no document
        // prefix.
        for (const char* name : {"Doc.Fattura.Studio.rpt", "sample_Doc.Fattura.Studio.rpt", "sample_doc.prof.solo.rpt",
                                 "lettera.rpt"})
            QFile::copy(ShippedTemplatesFolder() + QStringLiteral("/sample_doc.fattura.rpt"),
                        QDir(layouts).filePath(QString::fromLatin1(name)));
        folders = frmPrtTemplate::LayoutFolders(program.path());
    }
    QTemporaryDir program;
    // The shipped folder comes first and the program's own second; folders[1] below relies on this
    // order.
    QStringList folders;
};

TEST_F(LayoutChooser, EachCategoryListsItsLayoutsOnce) {
    ASSERT_EQ(folders.size(), 2) << "the shipped layouts and the program's, its folder named in any case";
    EXPECT_EQ(LayoutChoices(QStringLiteral("fa"), folders),
              QStringList({"doc.fattura.rpt", "Doc.Fattura.Studio.rpt"}));
    EXPECT_EQ(LayoutChoices(QStringLiteral("PF"), folders), QStringList({"doc.proforma.rpt", "doc.prof.solo.rpt"}))
        << "a sample alone is listed under its layout's name";
    EXPECT_EQ(LayoutChoices(QStringLiteral("NC"), folders), QStringList({"doc.notacredito.rpt"}));
    EXPECT_EQ(LayoutChoices(QStringLiteral("PA"), folders).size(), 6) << "every layout";
    EXPECT_FALSE(LayoutChoices(QStringLiteral("XX"), folders).contains(QStringLiteral("lettera.rpt")));
    // The name is asked for in lower case and the file is found in its own case, so the lookup
    // ignores case even where the file system does not.
    EXPECT_TRUE(LayoutSample(QStringLiteral("doc.fattura.studio.rpt"), folders).endsWith(QStringLiteral("sample_Doc.Fattura.Studio.rpt")));
    EXPECT_EQ(LayoutSample(QStringLiteral("nessuno.rpt"), folders), QString());
}

TEST_F(LayoutChooser, TheChosenLayoutIsPreviewedAndHandedBack) {
    velmarp::test::TestDatabase company{db::Engine::SQLite};
    CreateCompany(company.connection());
    auto report = CreateReportObject(company.connection(), company.settings().path, nullptr, nullptr);
    SetPrintContextProvider([&] {
        PrintContext p;
        p.connection = &company.connection();
        p.report = report.get();
        return p;
    });
    {
        frmPrtTemplate chooser(QStringLiteral("NC"), folders);
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Seleziona un modello di stampa"));
        ASSERT_EQ(chooser.list()->count(), 1);
        EXPECT_EQ(chooser.titleLabel()->text(), QStringLiteral("Titolo: Nota di credito"));
        EXPECT_TRUE(chooser.descriptionLabel()->text().startsWith(QStringLiteral("Nota di credito a storno")));
        ASSERT_TRUE(chooser.viewer()->report());
        EXPECT_TRUE(chooser.viewer()->report()->texts(0).join(' ').contains(QStringLiteral("NOTA DI CREDITO")));
        // The dialog lends its embedded viewer to the shared report only while the preview is
        // drawn.
        EXPECT_EQ(report->viewer(), nullptr) << "later previews go to the preview window again";
        chooser.confirmButton()->click();
        EXPECT_EQ(chooser.chosen(), QStringLiteral("doc.notacredito.rpt"));
    }
    {
        // A layout without a sample shows no description; the report call says the sample is missing.
        velmarp::test::ScriptedPrompter prompts;
        prompts.answer(PromptAnswer::Ok);
        QFile::remove(QDir(folders[1]).filePath(QStringLiteral("sample_Doc.Fattura.Studio.rpt")));
        frmPrtTemplate chooser(QStringLiteral("FA"), folders);
        // Row 1 is Doc.Fattura.Studio.rpt, second in the FA list. Only its sample was removed, so
        // it is still listed. Row 0 has its shipped sample and asks nothing, which leaves exactly
        // one prompt.
        chooser.list()->setCurrentRow(1);
        EXPECT_EQ(chooser.descriptionLabel()->text(), QStringLiteral("Descrizione non disponibile."));
        EXPECT_EQ(prompts.asked().size(), 1u);
    }
    {
        // The layouts lie deeper, in resources/LAYOUTS, so the program folder itself offers none.
        // Confirming an empty list must give an empty name.
        frmPrtTemplate empty(QStringLiteral("NC"), {program.path()});
        EXPECT_EQ(empty.list()->count(), 0);
        empty.confirmButton()->click();
        EXPECT_EQ(empty.chosen(), QString());
    }
    // The provider refers to this test's company and report, so it is removed before they are
    // destroyed.
    SetPrintContextProvider({});
}

}  // namespace
}  // namespace velmarp::reports::test
