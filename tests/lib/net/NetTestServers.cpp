/*
 * Makes the TLS test certificate on the first call, then keeps answering the same folder or empty
 * path.
 */
#include "lib/net/NetTestServers.h"

#include <QTemporaryDir>

#include "support/LocalServer.h"

namespace velmarp::test {

QString TestCertificateFolder() {
    static QTemporaryDir dir;
    static const bool made = dir.isValid() && MakeTestCertificate(dir.path());
    return made ? dir.path() : QString();
}

}  // namespace velmarp::test
