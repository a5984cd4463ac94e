#pragma once
// A temporary folder in which a test writes FatturaPA files and checks each
// against the shipped official schema.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FatturaTestData.h"

namespace velmarp::test {

class FatturaFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Writes the sets through the e-invoice object, expects success and
    // gives the file's bytes, checked against the schema.
    QByteArray writeValid(const FtelDataSets& sets, const QStringList& attachments = {});
    // Expects the schema to accept the bytes.
    static void expectValid(const QByteArray& bytes);

private:
    QTemporaryDir dir_;
};

// The text of a file as one string, for looking for elements in it.
std::string Text(const QByteArray& bytes);

}  // namespace velmarp::test
