// The lines of the "about" view.
#include <gtest/gtest.h>

#include "session/AboutView.h"

namespace velmarp {
namespace {

// The minor number is padded to two digits and the revision to three, so 1, 2 and 7 read 1.02.007.
// The month name and the dot between thousands are Italian.
TEST(AboutView, DescriptionLines) {
    AboutFacts facts;
    facts.appTitle = "VELMARP 2.6.0";
    facts.major = 1;
    facts.minor = 2;
    facts.revision = 7;
    facts.released = QDate(2026, 3, 5);
    facts.userName = "Administrator";
    facts.workstation = "PC01";
    facts.programFolder = "/opt/velmarp";
    facts.company = "DEMO";
    facts.archive = "/dati/demo.db";
    // 1263616 / 1024 is exactly 1234, so no rounding is involved.
    facts.archiveBytes = 1263616;  // 1,234 Kb
    EXPECT_EQ(AboutCaption(facts), "Informazioni su VELMARP 2.6.0");
    EXPECT_EQ(AboutDescription(facts),
              "Versione  1.02.007 (rilasciata il 05 marzo 2026)\n\n"
              "Nome utente:  Administrator\nStazione di lavoro:  PC01\nCartella di lavoro:  /opt/velmarp\n"
              "Azienda:  DEMO\nPercorso archivio:  /dati/demo.db\nDimensioni archivio:  1.234 Kb");

    // A company on a server shows no file size.
    facts.archive = "postgresql://studio@/demo?host=srv";
    // An archive size without a value drops the whole line, rather than showing a size of zero.
    facts.archiveBytes.reset();
    EXPECT_FALSE(AboutDescription(facts).contains("Dimensioni"));
}

}  // namespace
}  // namespace velmarp
