#pragma once
// The certificate shared by the network and mail tests' TLS servers, made once per run.

#include <QString>

namespace velmarp::test {

// Folder holding cert.pem and key.pem for localhost; empty when they could not be made.
QString TestCertificateFolder();
inline QString TestCaFile() { return TestCertificateFolder() + QStringLiteral("/cert.pem"); }
inline QString TestKeyFile() { return TestCertificateFolder() + QStringLiteral("/key.pem"); }

}  // namespace velmarp::test
