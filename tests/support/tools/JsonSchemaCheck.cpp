// The checks of the keywords of CJsonSchemaCheck, one after the other over a document.
#include "support/tools/JsonSchemaCheck.h"

#include <regex>
#include <set>
#include <stdexcept>

namespace {

using nlohmann::json;

// Checks a JSON document against a schema by walking both together and collecting messages that
// carry the path of the failing value. The constructor first walks the schema alone and throws on
// a keyword outside the known set. Errors then starts the recursive Check at the root, and Check
// calls itself for members, items, references and combined schemas. Alternatives go through Holds,
// which keeps their messages out of the result. Departures of the document become messages, while
// faults of the schema, such as an unknown type name, throw std::invalid_argument.
bool IsType(const json& Doc, const std::string& Type)
{
    if (Type == "object") return Doc.is_object();
    if (Type == "array") return Doc.is_array();
    if (Type == "string") return Doc.is_string();
    // This goes by how the number was parsed: 1 is both integer and number, 1.0 is only a number.
    if (Type == "integer") return Doc.is_number_integer();
    if (Type == "number") return Doc.is_number();
    if (Type == "boolean") return Doc.is_boolean();
    if (Type == "null") return Doc.is_null();
    throw std::invalid_argument("unknown type " + Type);
}

} // namespace

CJsonSchemaCheck::CJsonSchemaCheck(json Schema) : m_Schema(std::move(Schema))
{
    Refuse(m_Schema);
}

// Walks every nested schema but does not test type names or follow references; a bad one throws
// only when Check reaches it.
void CJsonSchemaCheck::Refuse(const json& Schema) const
{
    static const std::set<std::string> Known = {
        "$schema",    "title",    "description", "definitions",  "type",
        "properties", "required", "items",       "dependencies", "maxProperties",
        "minimum",    "maximum",  "pattern",     "maxLength",    "additionalProperties",
        "allOf",      "anyOf",    "oneOf",       "$ref"};
    if (Schema.is_boolean()) return;
    if (!Schema.is_object()) throw std::invalid_argument("a schema is an object or a boolean");
    for (const auto& [Key, Value] : Schema.items()) {
        if (!Known.count(Key)) throw std::invalid_argument("keyword " + Key + " is not checked");
        if (Key == "definitions" || Key == "properties")
            for (const auto& [Name, Sub] : Value.items())
                Refuse(Sub);
        // The value must itself be a schema, so the form of items that lists one schema per
        // position is refused by the object test above.
        if (Key == "items" || Key == "additionalProperties") Refuse(Value);
        if (Key == "allOf" || Key == "anyOf" || Key == "oneOf")
            for (const json& Sub : Value)
                Refuse(Sub);
        // A dependency is either a list of member names, which holds no keywords to test, or a
        // schema.
        if (Key == "dependencies")
            for (const auto& [Name, Sub] : Value.items())
                if (!Sub.is_array()) Refuse(Sub);
    }
}

// Only direct entries of the root's definitions are found: "#/definitions/alarm" looks up "alarm".
// The result refers into m_Schema, so nothing is copied.
const json& CJsonSchemaCheck::Resolve(const std::string& Ref) const
{
    static const std::string Prefix = "#/definitions/";
    const auto Definitions = m_Schema.find("definitions");
    if (Ref.compare(0, Prefix.size(), Prefix) == 0 && Definitions != m_Schema.end()) {
        const auto It = Definitions->find(Ref.substr(Prefix.size()));
        if (It != Definitions->end()) return *It;
    }
    throw std::invalid_argument("reference " + Ref + " does not resolve");
}

std::vector<std::string> CJsonSchemaCheck::Errors(const json& Doc) const
{
    std::vector<std::string> Found;
    Check(m_Schema, Doc, "", &Found);
    return Found;
}

// Collects into a list of its own, so a failed alternative of anyOf or oneOf adds no message by
// itself.
bool CJsonSchemaCheck::Holds(const json& Schema, const json& Doc) const
{
    std::vector<std::string> Found;
    Check(Schema, Doc, "", &Found);
    return Found.empty();
}

void CJsonSchemaCheck::Check(const json& Schema, const json& Doc, const std::string& Where,
                             std::vector<std::string>* ErrorsP) const
{
    auto Fail = [&](const std::string& What) {
        // The root has an empty path, shown as "/"; deeper paths already start with a slash.
        ErrorsP->push_back((Where.empty() ? "/" : Where) + ": " + What);
    };
    if (Schema.is_boolean()) {
        if (!Schema.get<bool>()) Fail("not allowed here");
        return;
    }
    // The target is checked in addition to the keywords that stand beside the reference.
    if (Schema.contains("$ref")) Check(Resolve(Schema["$ref"]), Doc, Where, ErrorsP);
    if (Schema.contains("type")) {
        // A single name is wrapped in an array so that one loop serves both forms; ["integer",
        // "null"] accepts either.
        const json& Type = Schema["type"];
        bool Any = false;
        for (const json& T : Type.is_array() ? Type : json::array({Type}))
            Any = Any || IsType(Doc, T.get<std::string>());
        if (!Any) Fail("not of type " + Type.dump());
    }
    for (const json& Sub : Schema.value("allOf", json::array()))
        Check(Sub, Doc, Where, ErrorsP);
    if (Schema.contains("anyOf")) {
        bool Any = false;
        for (const json& Sub : Schema["anyOf"])
            Any = Any || Holds(Sub, Doc);
        if (!Any) Fail("none of anyOf holds");
    }
    if (Schema.contains("oneOf")) {
        // Each alternative that holds adds 1, and the sum must be exactly 1: with two that hold,
        // the message starts with "2 of oneOf hold".
        int Held = 0;
        for (const json& Sub : Schema["oneOf"])
            Held += Holds(Sub, Doc);
        if (Held != 1) Fail(std::to_string(Held) + " of oneOf hold, not 1");
    }
    // Limits apply only to values of their own kind: a string passes minimum untested, and type
    // has to rule it out. Both bounds are inclusive, so 0 passes a minimum of 0.
    if (Doc.is_number()) {
        if (Schema.contains("minimum") && Doc.get<double>() < Schema["minimum"].get<double>())
            Fail("below " + Schema["minimum"].dump());
        if (Schema.contains("maximum") && Doc.get<double>() > Schema["maximum"].get<double>())
            Fail("above " + Schema["maximum"].dump());
    }
    if (Doc.is_string()) {
        const std::string Text = Doc.get<std::string>();
        if (Schema.contains("maxLength") && Text.size() > Schema["maxLength"].get<size_t>())
            Fail("longer than " + Schema["maxLength"].dump());
        // The search is not anchored: "b" matches "abc", and only a pattern with ^ and $ covers
        // the whole text.
        if (Schema.contains("pattern") &&
            !std::regex_search(Text, std::regex(Schema["pattern"].get<std::string>())))
            Fail("does not match " + Schema["pattern"].get<std::string>());
    }
    if (Doc.is_array() && Schema.contains("items"))
        for (size_t i = 0; i < Doc.size(); ++i)
            Check(Schema["items"], Doc[i], Where + "/" + std::to_string(i), ErrorsP);
    if (!Doc.is_object()) return;
    if (Schema.contains("maxProperties") && Doc.size() > Schema["maxProperties"].get<size_t>())
        Fail("more than " + Schema["maxProperties"].dump() + " members");
    for (const json& Name : Schema.value("required", json::array()))
        if (!Doc.contains(Name.get<std::string>())) Fail("no member " + Name.get<std::string>());
    // The copy needs a name of its own because items() only refers to it; a temporary inside the
    // loop header could be gone before the first pass.
    const json Dependencies = Schema.value("dependencies", json::object());
    for (const auto& [Name, Dependency] : Dependencies.items()) {
        if (!Doc.contains(Name)) continue;
        // The schema form applies to the whole object that has the member, not to the member's
        // value, so Doc and Where are passed on unchanged.
        if (!Dependency.is_array()) {
            Check(Dependency, Doc, Where, ErrorsP);
            continue;
        }
        for (const json& Other : Dependency)
            if (!Doc.contains(Other.get<std::string>()))
                Fail(Name + " without " + Other.get<std::string>());
    }
    const json Properties = Schema.value("properties", json::object());
    // A member named in properties is checked there and nowhere else in this loop. Others go to
    // additionalProperties, where false yields "not allowed here" at the member's path; without
    // that keyword they pass.
    for (const auto& [Name, Value] : Doc.items()) {
        if (Properties.contains(Name))
            Check(Properties[Name], Value, Where + "/" + Name, ErrorsP);
        else if (Schema.contains("additionalProperties"))
            Check(Schema["additionalProperties"], Value, Where + "/" + Name, ErrorsP);
    }
}
