// The enumerations of the provisioning records' flag, state and type fields, as the public row
// views read them (the shapes of Tavrin/DpiViews.h): their names for the text form and for the
// field options ("--Mode DevModeType_Deny", "--Flags Fixed,SyncHix").
#pragma once

#include "Interface/DpiFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CDpiFieldNames
{
    bool Flags; // a flag set, whose members are bits
    std::vector<std::pair<std::string, uint32_t>> Members;
};

// The enumeration of Field of Record; null for a field that the views read as a number.
const CDpiFieldNames* DpiFieldNames(const DpiRecordInfo& Record, const DpiFieldInfo& Field);

// The member named by Value ("DevModeType_Deny"), or for a flag set the members of its bits
// ("Fixed, SyncHix", with "0x..." for bits no member has); empty when nothing names it.
std::string DpiNamesText(const CDpiFieldNames& Names, uint32_t Value);
// The value of a member's name, or for a flag set of names separated by commas, compared
// without regard to case; empty for a name that is not a member.
std::optional<uint32_t> DpiNamesValue(const CDpiFieldNames& Names, const std::string& Text);
// "one of A, B, C" or "names of A, B, C separated by commas".
std::string DpiNamesExpected(const CDpiFieldNames& Names);
