#pragma once
// Writes the lines of a FatturaPA file: one element per line, one tab per
// level of nesting, CR LF after every line, text escaped by libxml2. Text
// values are checked for the characters and the length of the element's
// schema type as they are written, and a value out of them raises
// FatturaRefused naming the element; the finer rules of the schema (forms
// of e-mail addresses, phone numbers, codes) are left to the validation of
// the whole file against the official schema, which every writer runs
// before the file takes its name.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "LatinText.h"

namespace velmarp {

// What a text element may hold: its characters, its length, and whether the
// schema requires it wherever its parent is written.
struct TextRule {
    Charset charset = Charset::BasicLatin;
    int maxLength = 0;
    bool required = false;
};
constexpr TextRule Basic(int maxLength) { return {Charset::BasicLatin, maxLength, false}; }
constexpr TextRule Latin(int maxLength) { return {Charset::Latin1, maxLength, false}; }
constexpr TextRule Required(TextRule rule) { return {rule.charset, rule.maxLength, true}; }

class FatturaXmlWriter {
public:
    FatturaXmlWriter();
    ~FatturaXmlWriter();
    FatturaXmlWriter(const FatturaXmlWriter&) = delete;
    FatturaXmlWriter& operator=(const FatturaXmlWriter&) = delete;

    // A line of markup written as given, without indentation (the head of the
    // file and the root element's tags).
    void rawLine(const QByteArray& line);
    // The opening line of an element; the level goes up.
    void open(const char* name);
    // The closing line of the innermost open element; the level goes down.
    void close();

    // A text element. Typographic characters are replaced first; an empty
    // result writes nothing (or is refused when the rule requires it).
    void text(const char* name, const QString& value, TextRule rule);
    // An element whose value is already machine text (numbers, dates, codes).
    void value(const char* name, const QByteArray& value);
    // An element without indentation and without a line end after it
    // (attachments are written so).
    void openInline(const char* name);
    void closeInline();

    // Names the record being written (for instance "riga 3") in messages.
    void setContext(const QString& context) { context_ = context; }

    // The text written so far, UTF-8.
    QByteArray bytes();

    // Refuses the file because of the value of element `name` under the open
    // elements (FatturaComplaint's form); `what` completes "il dato <path> ...".
    [[noreturn]] void refuse(const char* name, const QString& what) const;

private:
    void check(int rc);
    void writeTabs();
    QString pathOf(const char* name) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<const char*> open_;
    QString context_;
};

}  // namespace velmarp
