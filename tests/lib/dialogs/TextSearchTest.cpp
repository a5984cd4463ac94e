/*
 * Checks how a cell's text is compared with a search text, and how the first matching cell of a
 * list is found. Cases run through one table, and a failure prints the cell and the text.
 */
#include <gtest/gtest.h>

#include "dialogs/TextSearch.h"

using namespace velmarp;

TEST(TextSearch, WholeWordsTryEveryOccurrenceInTheCell) {
    struct Case {
        const char* cell;
        const char* text;
        bool wholeWord;
        SearchPlace place;
        bool expected;
    };
    // Case is ignored, an apostrophe ends a word as a blank does, and an empty search text matches
    // nothing.
    const Case cases[] = {
        {"Rossi Mario", "ross", false, SearchPlace::Anywhere, true},
        {"Rossi Mario", "ross", true, SearchPlace::Anywhere, false},
        // the first occurrence is inside a longer word, the second stands alone after a blank
        {"Rossiano e Rossi", "rossi", true, SearchPlace::Anywhere, true},
        {"Studio d'Arco", "arco", true, SearchPlace::Anywhere, true},
        {"Arcobaleno", "arco", true, SearchPlace::Anywhere, false},
        {"Mario Rossi", "rossi", false, SearchPlace::FieldStart, false},
        {"Rossi Mario", "rossi", false, SearchPlace::FieldStart, true},
        {"qualsiasi", "", false, SearchPlace::Anywhere, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellMatches(c.cell, c.text, c.wholeWord, c.place), c.expected) << c.cell << " / " << c.text;
    // "Rossini" contains the text but not as a word, so index 1 is passed over.
    EXPECT_EQ(FindFirstMatch({"Bianchi", "Rossini", "Verdi e Rossi"}, "rossi", true, SearchPlace::Anywhere), 2);
}
