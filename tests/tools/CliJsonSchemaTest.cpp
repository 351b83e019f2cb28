// The schema of qmcli's JSON refuses the shapes it replaced and takes the ones it describes.
#include "support/tools/CliJsonSchema.h"
#include "support/tools/JsonSchemaCheck.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Checks the schema from both sides: a table of labelled documents must each make ExpectCliJson
// fail, and two documents in the described shape must pass it. A second test drives
// CJsonSchemaCheck directly with small schemas, so that an unsupported keyword or a dangling
// reference shows as an exception and not as a silent pass.
struct SchemaCase
{
    const char* WhatP;
    const char* DocP;
};

TEST(CliJsonSchema, RefusesEveryShapeButTheOneItDescribes)
{
    // In the signed code's row, -2147483645 and 0x80000003 are the same 32 bits, so the hex agrees
    // and the sign is what is at issue.
    const SchemaCase Refused[] = {
        {"a code without hex and name", R"({"error": {"message": "m", "code": 1}})"},
        {"a code's name under the old member", R"({"code": 1, "hex": "0x00000001", "name": null,
            "codeName": "x"})"},
        {"a signed code", R"({"alarms": [{"key": null, "code": -2147483645, "hex": "0x80000003",
            "name": null, "module": {"value": 0, "name": "System"}, "location": 0,
            "level": {"value": 3, "name": "Major"}, "count": 1,
            "created": {"utc": null, "unix": 0}, "changed": {"utc": null, "unix": 0}}]})"},
        {"a result as a name", R"({"command": "pause", "result": "Success"})"},
        {"a result as a number", R"({"event": "SystemRestoreEvent", "result": 0})"},
        {"a module set as a number", R"({"url": "b", "modules": 4294967295})"},
        {"a time as text", R"({"records": [{"seqN": 1, "time": "2000-03-01T00:00:03Z"}]})"},
        {"a level as a number", R"({"level": 4})"},
        {"an error beside a result", R"({"error": {"message": "m"}, "file": "x"})"},
        {"an event without its name", R"({"events": [{"code": 0, "hex": "0x00000000",
            "name": "Success"}]})"},
    };
    for (const SchemaCase& C : Refused) {
        SCOPED_TRACE(C.WhatP);
        // The macro swallows the failure and wants exactly one with this text, so ExpectCliJson
        // must report a document once, however many errors it has.
        EXPECT_NONFATAL_FAILURE(ExpectCliJson(nlohmann::json::parse(C.DocP)),
                                "not as docs/cli-json.schema.json says");
    }

    ExpectCliJson(nlohmann::json::parse(R"({"error": {"message": "files get: FileNotFound",
        "code": 1092616193, "hex": "0x41200001", "name": "FileNotFound"}})"));
    // Holds the object forms of modules and result, whose plain forms are refused above.
    ExpectCliJson(nlohmann::json::parse(R"({"url": "b", "modules": {"mask": 3,
        "names": ["System", "Core"]}, "event": "SystemBackupEvent",
        "result": {"code": 0, "hex": "0x00000000", "name": "Success"}})"));
}

TEST(CJsonSchemaCheck, RefusesASchemaWithAKeywordItDoesNotCheck)
{
    EXPECT_THROW(CJsonSchemaCheck(nlohmann::json::parse(R"({"properties": {"a": {"const": 1}}})")),
                 std::invalid_argument);
    // The statement spans construction and Errors(), so the throw may come from either.
    EXPECT_THROW(CJsonSchemaCheck(nlohmann::json::parse(R"({"$ref": "#/definitions/none"})"))
                     .Errors(nlohmann::json::object()),
                 std::invalid_argument);
    const CJsonSchemaCheck Check(nlohmann::json::parse(
        R"({"type": "object", "required": ["n"], "properties": {"n": {"type": "integer",
            "minimum": 1}}, "additionalProperties": false})"));
    EXPECT_TRUE(Check.Errors(nlohmann::json::parse(R"({"n": 2})")).empty());
    // 0 is below the minimum of 1, and x is not among the properties; paths and order are both
    // compared.
    EXPECT_EQ(Check.Errors(nlohmann::json::parse(R"({"n": 0, "x": 1})")),
              (std::vector<std::string>{"/n: below 1", "/x: not allowed here"}));
}

} // namespace
