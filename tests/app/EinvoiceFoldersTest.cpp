// The demonstration company opened by the whole program: its e-invoice
// folders come from its parameters, relative to the company's own folder,
// and exist once the company is open.

#include <QDir>

#include "ProgramHost.h"
#include "ProgramSession.h"

namespace velmarp::test {
namespace {

class EinvoiceFolders : public ProgramSession {};

TEST_P(EinvoiceFolders, TheDemonstrationCompanyHasItsWorkFolderOnceOpen) {
    login();
    const QString work = host::Host().EinvoiceWorkFolder();
    EXPECT_TRUE(work.endsWith(QStringLiteral("/FatturaPA/DEMO/DaInviare/"))) << work.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(work));
    EXPECT_TRUE(QDir(work).exists());
}

VELMARP_ON_BOTH_ENGINES(EinvoiceFolders);

}  // namespace
}  // namespace velmarp::test
