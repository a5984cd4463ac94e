#include "FatturaTestData.h"

#include <QFileInfo>

#include "support/TestPaths.h"

namespace velmarp::test {

const FatturaSchemaValidator* OfficialSchema() {
    static const std::unique_ptr<FatturaSchemaValidator> schema = []() -> std::unique_ptr<FatturaSchemaValidator> {
        const QString shared = SharedDataDir();
        if (shared.isEmpty()) return nullptr;
        auto v = std::make_unique<FatturaSchemaValidator>(shared + "/" + kSchemaRelative,
                                                          shared + "/fatturapa/catalog.xml");
        return v->isLoaded() ? std::move(v) : nullptr;
    }();
    return schema.get();
}

}  // namespace velmarp::test
