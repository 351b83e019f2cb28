// The schema of qmcli's JSON, read once, and documents validated against it by valijson.
#include "support/tools/CliJsonSchema.h"

#include <gtest/gtest.h>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

#include <fstream>
#include <memory>

namespace {

const valijson::Schema& CliSchema()
{
    static const std::unique_ptr<valijson::Schema> SchemaP = [] {
        auto ParsedP = std::make_unique<valijson::Schema>();
        const nlohmann::json Doc = nlohmann::json::parse(std::ifstream(QMCLI_JSON_SCHEMA));
        valijson::SchemaParser().populateSchema(valijson::adapters::NlohmannJsonAdapter(Doc),
                                                *ParsedP);
        return ParsedP;
    }();
    return *SchemaP;
}

} // namespace

void ExpectCliJson(const nlohmann::json& Doc)
{
    valijson::ValidationResults Results;
    if (valijson::Validator().validate(CliSchema(), valijson::adapters::NlohmannJsonAdapter(Doc),
                                       &Results))
        return;
    std::string Where;
    valijson::ValidationResults::Error E;
    while (Results.popError(E)) {
        for (const std::string& Step : E.context)
            Where += Step;
        Where += ": " + E.description + "\n";
    }
    ADD_FAILURE() << "not as docs/cli-json.schema.json says:\n" << Where << Doc.dump(2);
}
