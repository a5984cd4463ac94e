#pragma once
// The official schema from the shared data folder, and the sample documents.

#include <QString>

#include "FatturaSchemaValidator.h"
#include "SampleDataSets.h"

namespace velmarp::test {

// The official FatturaPA 1.2.2 schema, compiled once with the offline
// catalog; null when the shared data folder is missing.
const FatturaSchemaValidator* OfficialSchema();
// Where the shared FatturaPA files lie, relative to the shared data folder.
inline constexpr char kSchemaRelative[] = "fatturapa/xsd/Schema_del_file_xml_FatturaPA_v1.2.2.xsd";

}  // namespace velmarp::test
