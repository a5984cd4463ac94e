/*
 * Turns template XML into a ReportTemplate by going over the same bytes twice: they are first
 * checked against the built-in schema, then parsed again and walked from the root. The walk is
 * recursive: a report reads its bands, a band its items, and a sub-report item reads a whole
 * report again, one level deeper. Since the schema check comes first, the walk checks little
 * itself and takes defaults for what is absent. The tree lives only as long as the reading; the
 * result holds its own copies of the strings.
 */
#include "engine/TemplateReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <QFile>
#include <QFileInfo>

#include "engine/ReportError.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function, which inside
// one would get a namespaced name and not be found by the linker.
static void initReportResources() { Q_INIT_RESOURCE(reports); }

namespace velmarp::reports {
namespace {

[[noreturn]] void unreadable(const QString& why) {
    throw ReportError(kTemplateUnreadable, QStringLiteral("Modello di stampa non valido: %1").arg(why));
}

// The tree was allocated by libxml2 and must go back through xmlFreeDoc; the default delete would
// not release its nodes.
struct DocDeleter { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// libxml2 reports through C callbacks: collect the messages, never throw there.
void collectError(void* list, const xmlError* error) {
    if (!error || !list) return;
    auto* out = static_cast<QStringList*>(list);
    // libxml2 ends its messages with a line break; trimming it lets callers join several into one
    // sentence.
    out->append(QStringLiteral("riga %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

// Null when no document could be read, with the reasons in `errors`. Whoever gets the pointer owns
// the tree, and every xmlNode taken from it dies with it.
DocPtr parseXml(const QByteArray& xml, QStringList& errors) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return nullptr;
    xmlSetStructuredErrorFunc(&errors, [](void* list, xmlErrorPtr e) { collectError(list, e); });
    // No network, no external entities or DTDs: a template is read as it stands.
    DocPtr doc(xmlCtxtReadMemory(ctxt, xml.constData(), int(xml.size()), "template.rpt", "UTF-8",
                                 XML_PARSE_NONET));
    // The handler is not tied to this context and holds the address of the caller's list, so it is
    // taken off before returning; a later libxml2 message would otherwise be written to a list
    // that may be gone.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// The fallback stands in only for an absent attribute: one that is present but empty gives an
// empty string. xmlGetProp returns a copy, which has to be freed here.
QString attr(xmlNode* n, const char* name, const QString& fallback = QString()) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return fallback;
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool hasAttr(xmlNode* n, const char* name) {
    return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// Accepts both spellings of true that an XML Schema boolean has; an absent attribute counts as
// false.
bool boolAttr(xmlNode* n, const char* name) {
    const QString v = attr(n, name);
    return v == QLatin1String("true") || v == QLatin1String("1");
}

double mmAttr(xmlNode* n, const char* name, double fallbackMm = 0) {
    const QString v = attr(n, name);
    if (v.isEmpty()) return fallbackMm * kPointsPerMm;
    return v.toDouble() * kPointsPerMm;
}

// Joins the text of the node and of everything below it, with entities resolved. Like the
// attribute value, it is a copy to be freed.
QString content(xmlNode* n) {
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return QString();
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool is(xmlNode* n, const char* name) {
    // The type is checked first because libxml2 gives text nodes the name "text", so a stretch of
    // white space could pass for an element so called.
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Child elements in document order, without the white space and comments between them; without a
// name, elements of every kind are taken.
std::vector<xmlNode*> children(xmlNode* n, const char* name = nullptr) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!name || is(c, name))) out.push_back(c);
    return out;
}

xmlNode* child(xmlNode* n, const char* name) {
    for (xmlNode* c = n->children; c; c = c->next)
        if (is(c, name)) return c;
    return nullptr;
}

QColor colourAttr(xmlNode* n, const char* name, QColor fallback) {
    const QString v = attr(n, name);
    return v.isEmpty() ? fallback : QColor(v);
}

// `f` comes in with the defaults of the font being read. Without the element they stay whole; with
// it, an absent family keeps its default, while bold and italic are set afresh.
FontSpec readFont(xmlNode* n, FontSpec f) {
    if (!n) return f;
    f.family = attr(n, "family", f.family);
    f.sizePt = attr(n, "size").toDouble();
    f.bold = boolAttr(n, "bold");
    f.italic = boolAttr(n, "italic");
    return f;
}

// `depth` counts the sub-reports that hold this one.
ReportTemplate readReport(xmlNode* root, const QString& folder, int depth);

ReportItem readItem(xmlNode* n, const QString& folder, int depth) {
    ReportItem it;
    if (is(n, "line")) {
        it.kind = ItemKind::Line;
        // A line is given by its two ends, so the rectangle may have a negative side: x1=10 and
        // x2=5 make it 5 mm wide towards the left. Normalising it would change the slant of some
        // lines.
        it.rect = QRectF(QPointF(mmAttr(n, "x1"), mmAttr(n, "y1")), QPointF(mmAttr(n, "x2"), mmAttr(n, "y2")));
        // Asks for presence rather than for a value above zero, so that a written width of 0 is
        // kept and only an absent one becomes 0.5.
        it.lineWidth = hasAttr(n, "lineWidth") ? attr(n, "lineWidth").toDouble() : 0.5;
        it.color = colourAttr(n, "color", Qt::black);
        it.suppressIf = attr(n, "suppressIf");
        return it;
    }
    it.rect = QRectF(mmAttr(n, "x"), mmAttr(n, "y"), mmAttr(n, "width"), mmAttr(n, "height"));
    it.suppressIf = attr(n, "suppressIf");
    if (is(n, "box")) {
        it.kind = ItemKind::Box;
        it.lineWidth = hasAttr(n, "lineWidth") ? attr(n, "lineWidth").toDouble() : 0.5;
        it.color = colourAttr(n, "color", Qt::black);
        it.fill = colourAttr(n, "fill", QColor());
    } else if (is(n, "image")) {
        it.kind = ItemKind::Image;
        it.source = attr(n, "src");
    } else if (is(n, "subreport")) {
        it.kind = ItemKind::SubReport;
        for (xmlNode* l : children(n, "link")) it.links.push_back({attr(l, "field"), attr(l, "equals")});
        // Checked before going down, so the recursion is bounded by the document's allowed depth.
        // The outermost report has depth 0, hence one at kMaxNesting may still exist but may not
        // hold another.
        if (depth >= kMaxNesting) unreadable(QStringLiteral("sottoreport annidati oltre %1 livelli").arg(kMaxNesting));
        it.subreport = std::make_shared<ReportTemplate>(readReport(child(n, "report"), folder, depth + 1));
    } else {
        it.kind = is(n, "field") ? ItemKind::Field : ItemKind::Text;
        it.text = content(n);
        // Blanks around an expression mean nothing and are dropped; those of a fixed text are part
        // of its words and stay.
        if (it.kind == ItemKind::Field) it.text = it.text.trimmed();
        it.format = attr(n, "format");
        it.font = attr(n, "font", QStringLiteral("normal"));
        // An absent size converts to 0, which the item takes as "the print font's size".
        it.fontSize = attr(n, "size").toDouble();
        it.bold = boolAttr(n, "bold");
        it.italic = boolAttr(n, "italic");
        it.underline = boolAttr(n, "underline");
        it.canGrow = boolAttr(n, "canGrow");
        it.color = colourAttr(n, "color", Qt::black);
        const QString h = attr(n, "align", QStringLiteral("left"));
        const QString v = attr(n, "valign", QStringLiteral("middle"));
        // Exactly one horizontal and one vertical flag are set; values not named here fall to left
        // and to middle.
        Qt::Alignment a = h == QLatin1String("center") ? Qt::AlignHCenter
                          : h == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft;
        a |= v == QLatin1String("top") ? Qt::AlignTop : v == QLatin1String("bottom") ? Qt::AlignBottom : Qt::AlignVCenter;
        it.align = a;
    }
    return it;
}

// An absent element gives a band with `present` false and no height, so callers can pass the
// result of child() unchecked.
Band readBand(xmlNode* n, const QString& folder, int depth) {
    Band b;
    if (!n) return b;
    b.present = true;
    b.height = mmAttr(n, "height");
    b.suppressIf = attr(n, "suppressIf");
    b.newPageBefore = boolAttr(n, "newPageBefore");
    b.newPageAfter = boolAttr(n, "newPageAfter");
    for (xmlNode* c : children(n)) b.items.push_back(readItem(c, folder, depth));
    return b;
}

ReportTemplate readReport(xmlNode* root, const QString& folder, int depth) {
    ReportTemplate t;
    t.folder = folder;
    t.title = attr(root, "title");
    t.description = attr(root, "description");
    if (xmlNode* p = child(root, "page")) {
        const QString size = attr(p, "size", QStringLiteral("A4"));
        if (size == QLatin1String("custom")) {
            // The paper as it comes (short side across); the orientation turns it.
            const double w = attr(p, "width").toDouble(), h = attr(p, "height").toDouble();
            // A width of 297 and a height of 210 are stored as 210 x 297; with landscape,
            // pageSizePt() turns them back to 297 wide.
            t.page.size = QPageSize(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter);
        } else {
            const QPageSize::PageSizeId id = size == QLatin1String("A3") ? QPageSize::A3
                                             : size == QLatin1String("A5") ? QPageSize::A5
                                             : size == QLatin1String("Letter") ? QPageSize::Letter
                                             : size == QLatin1String("Legal") ? QPageSize::Legal : QPageSize::A4;
            t.page.size = QPageSize(id);
        }
        t.page.orientation = attr(p, "orientation") == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait;
        // Each margin has its own default of 10 mm, about 28.35 points, the same that all four get
        // when there is no page element.
        t.page.left = mmAttr(p, "left", 10);
        t.page.top = mmAttr(p, "top", 10);
        t.page.right = mmAttr(p, "right", 10);
        t.page.bottom = mmAttr(p, "bottom", 10);
    } else {
        t.page.left = t.page.top = t.page.right = t.page.bottom = 10 * kPointsPerMm;
    }
    if (xmlNode* f = child(root, "fonts")) {
        t.normalFont = readFont(child(f, "normal"), t.normalFont);
        t.compressedFont = readFont(child(f, "compressed"), t.compressedFont);
    }
    if (xmlNode* d = child(root, "data")) {
        for (xmlNode* tn : children(d, "table")) {
            DataTable dt;
            dt.name = attr(tn, "name");
            dt.alias = attr(tn, "alias");
            dt.join = attr(tn, "join") == QLatin1String("left") ? JoinKind::Left : JoinKind::Inner;
            for (xmlNode* on : children(tn, "on")) {
                const QString eq = attr(on, "equals");
                const int dot = eq.indexOf(QLatin1Char('.'));
                // "orders.id" is split at its first dot into the table (or alias) "orders" and the
                // field "id".
                dt.on.push_back({attr(on, "field"), eq.left(dot), eq.mid(dot + 1)});
            }
            // The order of the file is kept because it matters: the first table is the main one,
            // and its join kind is ignored.
            t.tables.push_back(dt);
        }
    }
    if (xmlNode* fs = child(root, "formulas"))
        for (xmlNode* f : children(fs, "formula")) t.formulas.push_back({attr(f, "name"), content(f).trimmed()});
    if (xmlNode* s = child(root, "selection")) t.selection = content(s).trimmed();
    if (xmlNode* s = child(root, "sort"))
        for (xmlNode* f : children(s, "field")) t.sort.push_back({content(f).trimmed(), boolAttr(f, "descending")});
    if (xmlNode* gs = child(root, "groups")) {
        for (xmlNode* g : children(gs, "group")) {
            Group gr;
            gr.name = attr(g, "name");
            gr.expression = attr(g, "by");
            gr.descending = boolAttr(g, "descending");
            gr.keepTogether = boolAttr(g, "keepTogether");
            gr.repeatHeader = boolAttr(g, "repeatHeader");
            gr.newPageAfter = boolAttr(g, "newPageAfter");
            gr.header = readBand(child(g, "header"), folder, depth);
            gr.footer = readBand(child(g, "footer"), folder, depth);
            t.groups.push_back(std::move(gr));
        }
    }
    // The bands get this report's own depth; only a sub-report item adds a level.
    t.reportHeader = readBand(child(root, "reportHeader"), folder, depth);
    t.pageHeader = readBand(child(root, "pageHeader"), folder, depth);
    t.detail = readBand(child(root, "detail"), folder, depth);
    t.pageFooter = readBand(child(root, "pageFooter"), folder, depth);
    t.reportFooter = readBand(child(root, "reportFooter"), folder, depth);
    return t;
}

}  // namespace

QByteArray TemplateSchema() {
    initReportResources();
    QFile f(QStringLiteral(":/reports/report-template.xsd"));
    // With no schema text the validation cannot build a schema and says so, instead of letting the
    // template pass.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

QStringList ValidateTemplateXml(const QByteArray& xml) {
    QStringList errors;
    DocPtr doc = parseXml(xml, errors);
    if (!doc) {
        // Callers take an empty list to mean a valid document, so each failure has to leave at
        // least one message.
        if (errors.isEmpty()) errors << QStringLiteral("documento XML non leggibile");
        return errors;
    }
    const QByteArray xsd = TemplateSchema();
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size()));
    xmlSchemaPtr schema = pctxt ? xmlSchemaParse(pctxt) : nullptr;
    if (pctxt) xmlSchemaFreeParserCtxt(pctxt);
    if (!schema) return {QStringLiteral("schema dei modelli non disponibile")};
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctxt, [](void* list, xmlErrorPtr e) { collectError(list, e); }, &errors);
    const int rc = xmlSchemaValidateDoc(vctxt, doc.get());
    // The validation context refers to the schema, so it is released first.
    xmlSchemaFreeValidCtxt(vctxt);
    xmlSchemaFree(schema);
    // A non-zero result may also be an internal error of libxml2 that left no message; the
    // document is refused all the same.
    if (rc != 0 && errors.isEmpty()) errors << QStringLiteral("documento non conforme allo schema");
    return errors;
}

ReportTemplate ReadTemplateXml(const QByteArray& xml, const QString& folder) {
    const QStringList errors = ValidateTemplateXml(xml);
    if (!errors.isEmpty()) unreadable(errors.join(QStringLiteral("; ")));
    QStringList parseErrors;
    // Validation released its own tree, hence the second parse.
    DocPtr doc = parseXml(xml, parseErrors);
    if (!doc) unreadable(parseErrors.join(QStringLiteral("; ")));
    return readReport(xmlDocGetRootElement(doc.get()), folder, 0);
}

ReportTemplate ReadTemplateFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(kTemplateUnreadable, QStringLiteral("Impossibile leggere il modello di stampa %1").arg(path));
    // The folder is made absolute, so finding the images does not depend on the working directory
    // at print time.
    return ReadTemplateXml(f.readAll(), QFileInfo(path).absolutePath());
}

}  // namespace velmarp::reports
