#pragma once
// Where tests find their data: small fixtures in the repository and the
// shared data folder outside it (official schemas, sample archives).

#include <QString>

namespace velmarp::test {

// tests/fixtures of the source tree.
QString FixturesDir();
// The shared data folder (setting VELMARP_SHARED_DATA, default ../shared/data
// beside the repository); empty when it is absent.
QString SharedDataDir();

}  // namespace velmarp::test

// Skips the current test, naming what is missing, when the shared data folder
// (or a path under it) is not there.
#define VELMARP_REQUIRE_SHARED_DATA(relative)                                              \
    do {                                                                                   \
        const QString dir__ = ::velmarp::test::SharedDataDir();                            \
        if (dir__.isEmpty() || !QFileInfo::exists(dir__ + "/" + QString(relative)))        \
            GTEST_SKIP() << "shared test data missing: " << QString(relative).toStdString(); \
    } while (0)
