// qmcli msg wru, alias, device-alias: where a device is, what the server knows of an alias, and
// a device's alias.
#include "qmcli/cmi/CmiCommands.h"

#include "Tavrin/MsgIEnumerations.h"
#include "qmcli/CliContext.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/Output.h"
#include "qmcli/cmi/MsgSession.h"
#include "qmcli/cmi/MsgValueForms.h"

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Builds three lookup commands, each from a function that asks the server and returns a JSON
// document and another that writes this document as text. The argument lives in a shared pointer:
// the parser fills it after the registering function has returned, and the lookup reads it when
// the command runs. Values from the server therefore pass through the JSON form first, and the
// text writers read only that.
void AddWru(CLI::App& Msg, CCliContext& Ctx)
{
    auto AddressP = std::make_shared<uint32_t>();
    auto* Wru = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "wru", "Where the device of a primary address is (WRU)",
        [AddressP](CMsgSession& S, const CSecret&) {
            const MsgILocation L = S.Client().WRU(*AddressP);
            // The error distances may arrive sign-extended, so they are reduced to their low 32
            // bits: -1 would become 4294967295. The coordinates are passed on as they are.
            return nlohmann::json{{"device", *AddressP},
                                  {"latitude", L.Latitude()},
                                  {"longitude", L.Longitude()},
                                  {"elevation", L.Elevation()},
                                  {"locationError", QmcliUnsigned32(L.LocationError())},
                                  {"elevationError", QmcliUnsigned32(L.ElevationError())}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            // Each number is taken out with an explicit type, so the stream formats it and not the
            // JSON library; latitude and longitude thus get the stream's default precision.
            Out << Doc["device"].get<uint32_t>() << ": latitude " << Doc["latitude"].get<double>()
                << ", longitude " << Doc["longitude"].get<double>() << " (within "
                << Doc["locationError"].get<uint32_t>() << " m), elevation "
                << Doc["elevation"].get<double>() << " m (within "
                << Doc["elevationError"].get<uint32_t>() << " m)\n";
        });
    AddMsgNumber(
        *Wru, "ADDRESS", 0, UINT32_MAX, [AddressP](uint32_t V) { *AddressP = V; },
        "The device's primary address")
        ->required();
}

// Combines the alias's own data with its records. Name is the text the user gave, not one returned
// by the server.
nlohmann::json AliasJson(const std::string& Name, MsgIAliasInfo& Info)
{
    nlohmann::json Records = nlohmann::json::array();
    // An index that yields no record is skipped, so "records" may hold fewer entries than
    // AliasRecCount says. Without any, it stays an empty array.
    for (int64_t i = 0; i < Info.AliasRecCount(); ++i)
        if (const std::optional<MsgIAliasData> R = Info.AliasRec(i))
            Records.push_back({{"first", R->FirstName()},
                               {"last", R->LastName()},
                               {"address", QmcliUnsigned32(R->Address())},
                               {"flags", MsgFlagsJson(MsgIAliasFlagNames, R->Flags())}});
    return {{"alias", Name},
            {"aliasType", Info.AliasType()},
            {"address", QmcliUnsigned32(Info.Address())},
            {"flags", MsgFlagsJson(MsgIAliasFlagNames, Info.Flags())},
            {"msgDeviceCount", QmcliUnsigned32(Info.MsgDeviceCount())},
            {"records", Records}};
}

// Names go through MsgPrintable before they reach the output, while the JSON form keeps them as
// received. Record flags appear only in the JSON.
void AliasText(std::ostream& Out, const nlohmann::json& Doc)
{
    Out << MsgPrintable(Doc["alias"]) << ": type " << Doc["aliasType"].get<int>() << ", address "
        << Doc["address"].get<uint32_t>() << ", " << Doc["msgDeviceCount"].get<uint32_t>()
        << " message device(s)\n";
    for (const nlohmann::json& R : Doc["records"])
        Out << "  " << R["address"].get<uint32_t>() << " " << MsgPrintable(R["first"]) << " "
            << MsgPrintable(R["last"]) << '\n';
}

void AddAlias(CLI::App& Msg, CCliContext& Ctx)
{
    // The option writes straight into this string, and the lookup's copy of the pointer keeps it
    // alive until the command has run.
    auto NameP = std::make_shared<std::string>();
    auto* Alias = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "alias", "What the server knows of an alias: its type, address and records",
        [NameP](CMsgSession& S, const CSecret&) {
            // A local object is enough, since its address is passed only for the call on the next
            // line.
            const MsgIAlias Alias(*NameP);
            // The returned object is owned here and lives until AliasJson has copied what it needs
            // into the document.
            const std::unique_ptr<MsgIAliasInfo> InfoP = S.Client().GetAliasInfo(&Alias);
            return AliasJson(*NameP, *InfoP);
        },
        AliasText);
    // Required, so the lookup does not run with the empty string that NameP starts with.
    Alias->add_option("NAME", *NameP, "The alias (the interface carries 64 bytes of it)")
        ->required();
}

void AddDeviceAlias(CLI::App& Msg, CCliContext& Ctx)
{
    auto AddressP = std::make_shared<uint32_t>();
    auto* Command = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "device-alias", "The alias of the device of a primary address",
        [AddressP](CMsgSession& S, const CSecret&) {
            return nlohmann::json{{"device", *AddressP},
                                  {"alias", S.Client().GetDeviceAlias(*AddressP).Data()}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            // An empty alias reads as "no alias" in the text; in the JSON it stays an empty
            // string.
            Out << Doc["device"].get<uint32_t>() << ": "
                << (Doc["alias"].get<std::string>().empty() ? "no alias"
                                                            : MsgPrintable(Doc["alias"]))
                << '\n';
        });
    // Required because AddressP starts at 0, which is also an accepted address: leaving the
    // argument out would otherwise look up device 0.
    AddMsgNumber(
        *Command, "ADDRESS", 0, UINT32_MAX, [AddressP](uint32_t V) { *AddressP = V; },
        "The device's primary address")
        ->required();
}

} // namespace

void AddMsgLookupCommands(CLI::App& Msg, CCliContext& Ctx)
{
    AddWru(Msg, Ctx);
    AddAlias(Msg, Ctx);
    AddDeviceAlias(Msg, Ctx);
}
