#include <gtest/gtest.h>

#include "files/FileNameCleaning.h"
#include "files/PathNames.h"

using namespace velmarp;

TEST(PathNames, SplitFileName) {
    struct Case { const char* full; const char* folder; const char* name; const char* ext; };
    const Case cases[] = {
        {"/Dati/Report/Fattura.v2.RPT", "/Dati/Report", "Fattura.v2", "RPT"},
        {"/Dati/v1.5/leggimi", "/Dati/v1.5", "leggimi", ""},  // a dot in a folder never starts the extension
        {"fattura.pdf", "", "fattura", "pdf"},
        {"fattura", "fattura", "", ""},                      // no "/" and no ".": taken as a folder
        {"/Dati/", "/Dati", "", ""},
    };
    for (const auto& c : cases) {
        const SplitName s = SplitFileName(QString::fromUtf8(c.full));
        EXPECT_EQ(s.folder, QString::fromUtf8(c.folder)) << c.full;
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << c.full;
        EXPECT_EQ(s.extension, QString::fromUtf8(c.ext)) << c.full;
    }
}

TEST(PathNames, PiecesOfPathsKeepTheirCase) {
    EXPECT_EQ(FileNameOf(QStringLiteral("/Dati/Fattura.v2.pdf")), QStringLiteral("Fattura.v2.pdf"));
    EXPECT_EQ(FileNameOf(QStringLiteral("/Dati/Fattura.v2.pdf"), true), QStringLiteral("Fattura.v2"));
    EXPECT_EQ(FileNameOf(QStringLiteral("Fattura")), QStringLiteral("Fattura"));
    // The folder is given as written, never lower-cased.
    EXPECT_EQ(FolderOf(QStringLiteral("/Dati/Report/X.rpt")), QStringLiteral("/Dati/Report/"));
    EXPECT_EQ(FolderOf(QStringLiteral("X.rpt")), QString());
    EXPECT_EQ(FileExtension(QStringLiteral("/Dati/v1.5/leggimi")), QString());
    EXPECT_EQ(FileExtension(QStringLiteral("/Dati/a.tar.GZ")), QStringLiteral("GZ"));
    EXPECT_EQ(AddBackslash(QString()), QString());
    EXPECT_EQ(AddBackslash(QStringLiteral("/Dati")), QStringLiteral("/Dati/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/Dati/")), QStringLiteral("/Dati/"));
}

TEST(FileNameCleaning, CleanFileNameReplacesForbiddenCharactersAndCuts) {
    EXPECT_EQ(CleanFileName(QStringLiteral("a:b?c*d\\e/f|g>h<i\"j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    EXPECT_EQ(CleanFileName(QString(300, QLatin1Char('x'))).size(), 255);
}

TEST(FileNameCleaning, SafeFileNameLeavesNoTrailingDot) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"/out/Rossi S.r.l..pdf", "/out/Rossi S.r.l.pdf"},
        {"/out/Rossi S.r.l.", "/out/Rossi S.r.l"},
        {"/out/Rossi S.r.l", "/out/Rossi S.r.l"},    // "l" is taken as the extension
        {"/out/report", "/out/report"},              // no extension: no dot added
        {"report", "report"},                        // a bare name stays a name
        {"/out/a:b?\"c\"<d>|e*\\f.pdf", "/out/a_b__c__d__e__f.pdf"},
        {"/o:ut/x.pdf", "/o:ut/x.pdf"},              // the folder is not cleaned
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(QString::fromUtf8(c.in), QStringLiteral("_")), QString::fromUtf8(c.out)) << c.in;
    // One pass: a replacement holding a forbidden character is kept as given.
    EXPECT_EQ(SafeFileName(QStringLiteral("x/a?b:c"), QStringLiteral("?")), QStringLiteral("x/a?b?c"));
}
