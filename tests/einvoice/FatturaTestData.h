#pragma once
// The shipped official schema, and the sample documents.

#include "FatturaSchemaValidator.h"
#include "SampleDataSets.h"
