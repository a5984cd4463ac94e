/*
 * Checks how the results of a run are gathered into print groups, where a group is a document type
 * and series with its lowest and highest number. A small helper builds result buffers from short
 * tuples, and a single table-driven test compares the groups obtained with those expected, order
 * included.
 */
#include <gtest/gtest.h>

#include "billrun/RunPrintGroups.h"

using namespace velmarp;
using namespace velmarp::services;

namespace {

// The rows are added behind the row 0 that an empty buffer already has. Columns other than type,
// series and number keep a default Value.
RunResultBuffer Buffer(const std::vector<std::tuple<const char*, const char*, int>>& made) {
    RunResultBuffer buffer = EmptyRunResultBuffer();
    for (const auto& [type, series, number] : made) {
        std::vector<Value> row(RunResultColumns);
        row[RunResultTipoDoc] = Value(QString::fromLatin1(type));
        row[RunResultSerieDoc] = Value(QString::fromLatin1(series));
        row[RunResultNumDoc] = Value(number);
        buffer.push_back(row);
    }
    return buffer;
}

}  // namespace

TEST(RunPrintGroupsTest, OneGroupPerTypeAndSeriesWithItsNumberRange) {
    struct Case {
        const char* name;
        RunResultBuffer buffer;
        std::vector<std::tuple<QString, QString, long long, long long>> groups;
    };
    // Groups come in order of first appearance: FATT 5 and 6 join into 5 to 6 although NOTA stands
    // between them. A row with no type opens no group and does not split one.
    const Case cases[] = {
        {"three of one type", Buffer({{"FATT", "", 12}, {"FATT", "", 13}, {"FATT", "", 14}}), {{"FATT", "", 12, 14}}},
        {"out of order", Buffer({{"FATT", "", 14}, {"FATT", "", 12}, {"FATT", "", 13}}), {{"FATT", "", 12, 14}}},
        {"two types and two series",
         Buffer({{"FATT", "", 5}, {"NOTA", "", 2}, {"FATT", "B", 7}, {"FATT", "", 6}}),
         {{"FATT", "", 5, 6}, {"NOTA", "", 2, 2}, {"FATT", "B", 7, 7}}},
        {"three sources of one invoice", Buffer({{"FATT", "", 9}, {"FATT", "", 9}, {"FATT", "", 9}}), {{"FATT", "", 9, 9}}},
        {"a party left out between two documents", Buffer({{"PROF", "", 5}, {"", "", 0}, {"PROF", "", 6}}),
         {{"PROF", "", 5, 6}}},
        {"only row 0", EmptyRunResultBuffer(), {}},
        {"nothing at all", RunResultBuffer(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::tuple<QString, QString, long long, long long>> got;
        for (const RunPrintGroup& g : RunPrintGroups(c.buffer)) got.emplace_back(g.type, g.series, g.from, g.to);
        EXPECT_EQ(got, c.groups);
    }
}
