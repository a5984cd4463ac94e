#include "FatturaFileTest.h"

#include <QFile>

#include "FtelErrors.h"
#include "cFTEL.h"

namespace velmarp::test {

QByteArray FatturaFileTest::writeValid(const FtelDataSets& sets, const QStringList& attachments) {
    const QString file = path("IT01234567890_00001.xml");
    EXPECT_EQ(cFTEL().FileSave(sets, file, "1.2", attachments), FtelWritten);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    expectValid(bytes);
    return bytes;
}

void FatturaFileTest::expectValid(const QByteArray& bytes) {
    const QStringList errors = ShippedFatturaSchema().validate(bytes);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString() << "\n" << bytes.toStdString();
}

std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace velmarp::test
