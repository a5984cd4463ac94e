#pragma once
// Reads report templates: XML checked against the schema of ours
// (templates/report-template.xsd, built into the program) and turned into a
// ReportTemplate. A file that cannot be read, is not well-formed or breaks
// the schema gives ReportError kTemplateUnreadable with the reasons.

#include <QByteArray>
#include <QStringList>

#include "engine/ReportTemplate.h"

namespace velmarp::reports {

ReportTemplate ReadTemplateFile(const QString& path);
// `folder` is where images named by the template are looked for.
ReportTemplate ReadTemplateXml(const QByteArray& xml, const QString& folder);
// The schema's complaints about a document; empty when it is valid.
QStringList ValidateTemplateXml(const QByteArray& xml);
// The schema text, as built into the program.
QByteArray TemplateSchema();

}  // namespace velmarp::reports
