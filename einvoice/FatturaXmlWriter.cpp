/*
 * Builds the XML text in memory through libxml2's text writer, adding tabs and line ends itself
 * with raw writes. open_ mirrors the elements the library holds open and serves twice: its size
 * gives the indentation, its names the path in a refusal. Openings and closings must therefore
 * pair up, innermost first; root tags written with rawLine count in neither.
 */
#include "FatturaXmlWriter.h"

#include <libxml/xmlwriter.h>

#include "FatturaComplaint.h"
#include "FtelErrors.h"
#include "errors/ErrorNumbers.h"

namespace velmarp {
namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

constexpr char kLineEnd[] = "\r\n";

}  // namespace

struct FatturaXmlWriter::Impl {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr;
    bool inlineElement = false;
    ~Impl() {
        // The writer goes first, because freeing it flushes pending text into the buffer, which
        // must still exist.
        if (writer) xmlFreeTextWriter(writer);
        if (buffer) xmlBufferFree(buffer);
    }
};

FatturaXmlWriter::FatturaXmlWriter() : impl_(std::make_unique<Impl>()) {
    if (!impl_->writer) throw std::bad_alloc();
}

FatturaXmlWriter::~FatturaXmlWriter() = default;

void FatturaXmlWriter::check(int rc) {
    if (rc < 0) throw AppError(ErrOutOfMemory, QStringLiteral("Memoria insufficiente per il testo XML."));
}

void FatturaXmlWriter::writeTabs() {
    if (impl_->inlineElement) return;
    // With nothing open this gives one tab, with two elements open three.
    const std::string tabs(open_.size() + 1, '\t');  // the root element is one level
    check(xmlTextWriterWriteRaw(impl_->writer, X(tabs.c_str())));
}

void FatturaXmlWriter::rawLine(const QByteArray& line) {
    check(xmlTextWriterWriteRaw(impl_->writer, X((line + kLineEnd).constData())));
}

void FatturaXmlWriter::open(const char* name) {
    writeTabs();
    check(xmlTextWriterStartElement(impl_->writer, X(name)));
    // This raw write also makes libxml2 finish the start tag with its ">", so the line end falls
    // after it.
    check(xmlTextWriterWriteRaw(impl_->writer, X(kLineEnd)));
    // Only the pointer is kept, so the name must outlive the element; a string literal does.
    open_.push_back(name);
}

void FatturaXmlWriter::close() {
    // Popped before the tabs are written, so that the closing tag lines up with its opening one.
    open_.pop_back();
    writeTabs();
    check(xmlTextWriterFullEndElement(impl_->writer));
    check(xmlTextWriterWriteRaw(impl_->writer, X(kLineEnd)));
}

void FatturaXmlWriter::openInline(const char* name) {
    check(xmlTextWriterStartElement(impl_->writer, X(name)));
    open_.push_back(name);
    // Drops the tabs of whatever is written inside until closeInline; text and value still end
    // their lines.
    impl_->inlineElement = true;
}

void FatturaXmlWriter::closeInline() {
    open_.pop_back();
    impl_->inlineElement = false;
    check(xmlTextWriterFullEndElement(impl_->writer));
}

void FatturaXmlWriter::text(const char* name, const QString& value, TextRule rule) {
    const QString plain = ReplaceTypographic(value);
    if (plain.isEmpty()) {
        if (rule.required) refuse(name, fault::Missing());
        return;
    }
    if (const auto bad = FirstCharOutside(plain, rule.charset))
        refuse(name, QStringLiteral("contiene il carattere %1, che non è ammesso").arg(DescribeChar(*bad)));
    // Measured after the replacement: "10 €" counts as 5, being "10 eu" by now.
    const qsizetype length = plain.toUcs4().size();
    if (length > rule.maxLength)
        refuse(name, fault::Length(length, 1, rule.maxLength));
    // Output starts only after the checks, so a refused value leaves no half-written element.
    writeTabs();
    check(xmlTextWriterStartElement(impl_->writer, X(name)));
    check(xmlTextWriterWriteString(impl_->writer, X(plain.toUtf8().constData())));
    check(xmlTextWriterEndElement(impl_->writer));
    check(xmlTextWriterWriteRaw(impl_->writer, X(kLineEnd)));
}

// Unlike text, this checks nothing and writes the element even when the value is empty.
void FatturaXmlWriter::value(const char* name, const QByteArray& value) {
    writeTabs();
    check(xmlTextWriterWriteElement(impl_->writer, X(name), X(value.constData())));
    check(xmlTextWriterWriteRaw(impl_->writer, X(kLineEnd)));
}

QByteArray FatturaXmlWriter::bytes() {
    // The writer holds text back in its own buffer; without the flush the copy could lack its end.
    check(xmlTextWriterFlush(impl_->writer));
    return QByteArray(reinterpret_cast<const char*>(xmlBufferContent(impl_->buffer)),
                      xmlBufferLength(impl_->buffer));
}

QString FatturaXmlWriter::pathOf(const char* name) const {
    QStringList parts;
    for (const char* element : open_) parts << QString::fromLatin1(element);
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('/'));
}

void FatturaXmlWriter::refuse(const char* name, const QString& what) const {
    throw FatturaRefused(FatturaComplaint(pathOf(name), context_, what));
}

}  // namespace velmarp
