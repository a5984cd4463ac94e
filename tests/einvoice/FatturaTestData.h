#pragma once
// Data sets of ready-made documents for the writer tests, and the official
// schema from the shared data folder.

#include <QString>

#include "FatturaSchemaValidator.h"
#include "FtelDataSets.h"

namespace velmarp::test {

Money M(const char* text);
Decimal8 D(const char* text);

// An invoice (TD01) of a company to a company client with a seven-character
// recipient code: one taxed line, one VAT summary row, one instalment.
FtelDataSets SampleInvoice();

// The official FatturaPA 1.2.2 schema, compiled once with the offline
// catalog; null when the shared data folder is missing.
const FatturaSchemaValidator* OfficialSchema();
// Where the shared FatturaPA files lie, relative to the shared data folder.
inline constexpr char kSchemaRelative[] = "fatturapa/xsd/Schema_del_file_xml_FatturaPA_v1.2.2.xsd";

}  // namespace velmarp::test
