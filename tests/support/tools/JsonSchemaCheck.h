// A check of JSON documents against a JSON schema, for the keywords qmcli's schema uses (the
// structural keywords of draft 7: type, properties, required, additionalProperties, items,
// dependencies, maxProperties, minimum, maximum, pattern, maxLength, allOf, anyOf, oneOf, $ref to
// "#/definitions/..." and boolean schemas). A schema with any other keyword is refused, so that
// no part of it is silently left unchecked.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CJsonSchemaCheck
{
public:
    // std::invalid_argument for a keyword outside the set above.
    explicit CJsonSchemaCheck(nlohmann::json Schema);

    // Where Doc departs from the schema ("/alarms/0/count: below 0"), or nothing.
    std::vector<std::string> Errors(const nlohmann::json& Doc) const;

private:
    void Refuse(const nlohmann::json& Schema) const;
    void Check(const nlohmann::json& Schema, const nlohmann::json& Doc, const std::string& Where,
               std::vector<std::string>* ErrorsP) const;
    bool Holds(const nlohmann::json& Schema, const nlohmann::json& Doc) const;
    const nlohmann::json& Resolve(const std::string& Ref) const;

    nlohmann::json m_Schema;
};
