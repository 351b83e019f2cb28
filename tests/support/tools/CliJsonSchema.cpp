// The schema of qmcli's JSON, read once, and documents checked against it.
#include "support/tools/CliJsonSchema.h"

#include "support/tools/JsonSchemaCheck.h"

#include <gtest/gtest.h>

#include <fstream>

void ExpectCliJson(const nlohmann::json& Doc)
{
    static const CJsonSchemaCheck Schema(nlohmann::json::parse(std::ifstream(QMCLI_JSON_SCHEMA)));
    const std::vector<std::string> Errors = Schema.Errors(Doc);
    if (Errors.empty()) return;
    std::string Where;
    for (const std::string& Error : Errors)
        Where += Error + "\n";
    ADD_FAILURE() << "not as docs/cli-json.schema.json says:\n" << Where << Doc.dump(2);
}
