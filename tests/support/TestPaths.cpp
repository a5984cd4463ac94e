/*
 * Builds both paths on the tests folder compiled in as VELMARP_TESTS_DIR; an environment variable
 * can replace the shared one.
 */
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>

namespace velmarp::test {

QString FixturesDir() { return QStringLiteral(VELMARP_TESTS_DIR "/fixtures"); }

QString SharedDataDir() {
    QString dir = qEnvironmentVariable("VELMARP_SHARED_DATA");
    if (dir.isEmpty()) dir = QStringLiteral(VELMARP_TESTS_DIR "/../../shared/data");
    return QFileInfo(dir).isDir() ? QDir(dir).canonicalPath() : QString();
}

}  // namespace velmarp::test
