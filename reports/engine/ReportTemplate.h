#pragma once
// A report template as read from its file (see docs/report-templates.md):
// the data it reads, its formulas, selection, sort and groups, the bands
// with their items, the page and the two print fonts. Lengths are in points
// (1/72 inch), the unit pages are laid out in; the file gives millimetres.

#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/Expression.h"

namespace velmarp::reports {

constexpr double kPointsPerMm = 72.0 / 25.4;

enum class JoinKind { Inner, Left };

struct JoinCondition {
    QString field;       // field of the joined table
    QString otherTable;  // table (or alias) it equals a field of
    QString otherField;
};

struct DataTable {
    QString name;    // table of the company database (work tables included)
    QString alias;   // name used in {alias.field}; the table name when empty
    JoinKind join = JoinKind::Inner;   // ignored for the first table
    std::vector<JoinCondition> on;
    QString refName() const { return alias.isEmpty() ? name : alias; }
};

struct Formula {
    QString name;  // exact name, as {@name} refers to it and callers assign it
    QString text;
};

struct SortField {
    QString expression;  // normally "{table.field}"
    bool descending = false;
};

struct FontSpec {
    QString family = QStringLiteral("Liberation Sans");
    double sizePt = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ItemKind { Text, Field, Line, Box, Image, SubReport };

struct ReportTemplate;

struct SubReportLink {
    QString subField;        // "{table.field}" of the sub-report's data
    QString mainExpression;  // expression over the main report's row
};

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QRectF rect;                 // relative to the band; for a line, from top-left to bottom-right
    QString text;                // Text: the words; Field: the expression
    QString format;              // Field: format string
    QString font = QStringLiteral("normal");   // "normal" or "compressed"
    double fontSize = 0;         // 0: the print font's size
    bool bold = false, italic = false, underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool canGrow = false;        // Field/Text: wraps and makes the band taller
    QString suppressIf;          // expression; true hides the item
    double lineWidth = 0.5;      // Line/Box, points
    QColor color = Qt::black;    // text and lines
    QColor fill;                 // Box: invalid = none
    QString source;              // Image: file, relative to the template's folder
    std::shared_ptr<ReportTemplate> subreport;   // SubReport
    std::vector<SubReportLink> links;
};

struct Band {
    bool present = false;
    double height = 0;
    std::vector<ReportItem> items;
    QString suppressIf;   // expression; true hides the whole band
    bool newPageBefore = false;
    bool newPageAfter = false;
};

struct Group {
    QString name;
    QString expression;   // rows with equal values form one group
    bool descending = false;
    bool keepTogether = false;    // start on a new page rather than split, when it fits one
    bool repeatHeader = false;    // repeat the header on each page the group continues on
    bool newPageAfter = false;
    Band header;
    Band footer;
};

struct PageSetup {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double left = 0, top = 0, right = 0, bottom = 0;   // margins, points
    // Page size as laid out (the orientation applied), points.
    QSizeF pageSizePt() const;
};

struct ReportTemplate {
    QString title;
    QString description;
    QString folder;   // where the file was read from, for images and nothing else
    PageSetup page;
    FontSpec normalFont;
    FontSpec compressedFont{QStringLiteral("Liberation Sans Narrow"), 7.5};
    std::vector<DataTable> tables;
    std::vector<Formula> formulas;
    QString selection;
    std::vector<SortField> sort;
    std::vector<Group> groups;
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;

    const DataTable* table(const QString& refName) const;   // case-insensitive
    Formula* formula(const QString& exactName);
};

}  // namespace velmarp::reports
