// qmcli dpi devices: every device, or every device of an account, read page by page through
// the server's device cursor, with a progress line on a terminal while the pages come.
#include "qmcli/dpi/DpiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/Output.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/Progress.h"
#include "qmcli/ValueForms.h"
#include "qmcli/dpi/DpiCall.h"
#include "qmcli/dpi/DpiSession.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>

using namespace Tavrin::QuillmorDotNet;

namespace {

struct Args
{
    // The option's range check keeps this at 1 or more. The paging loop needs that: an empty page
    // ends it only because 0 is less than the page size.
    uint32_t Page = 50;
    std::optional<uint32_t> Account;
    // Serves for ShowSecrets and Json alone. No option here sets Output, so Json never tries to
    // save a row.
    CDpiCall Show;
};

// The next page through the device cursor or the account's.
std::unique_ptr<DpiDeviceCltn> NextPage(DpiClient& Client, const Args& A)
{
    // The account id is not passed again; it was given when the cursor was reset. The reset and
    // the page calls must therefore choose by the same test of Account.
    return A.Account ? Client.GetNextDeviceForAcctList(A.Page) : Client.GetNextDeviceList(A.Page);
}

} // namespace

void AddDpiDeviceListCommand(CLI::App& Dpi, CCliContext& Ctx)
{
    // CLI11 keeps a reference to a bound variable, and the callback runs after this function has
    // returned, so the arguments live in a shared object that the callbacks hold.
    auto A = std::make_shared<Args>();
    auto* Command = Dpi.add_subcommand(
        "devices", "List every device, or an account's, page by page through the device cursor");
    Command->add_option("--page", A->Page, "Devices asked for in each request")
        ->check(QmcliRange(1, 0xFFFFFFFF));
    AddParsedOption<uint32_t>(
        *Command, "--account", QmcliParseUnsigned32,
        [A](uint32_t Account) { A->Account = Account; }, "a 32-bit account id",
        "Only the devices of this account");
    Command->add_flag("--show-secrets", A->Show.ShowSecrets,
                      "Show the over-the-air passwords instead of masking them");
    Ctx.OnSelected(Command, [&Ctx, A] {
        nlohmann::json Doc;
        WithSession<DpiInterface>(Ctx, [&](CDpiSession& S, const CSecret&) {
            DpiClient& Client = S.Client();
            if (A->Account)
                Client.ResetDeviceForAcctCursor(*A->Account);
            else
                Client.ResetDeviceCursor();
            CProgress Progress(Ctx.Output(), Ctx.CommandName() + ": reading devices",
                               std::chrono::milliseconds(0));
            Doc = {{"record", "DpiDevice"}, {"rows", nlohmann::json::array()}, {"pageRequests", 0}};
            std::optional<int64_t> LastFirst;
            while (true) {
                const std::unique_ptr<DpiDeviceCltn> PageP = NextPage(Client, *A);
                // A server whose cursor does not move would give the same page for ever.
                const std::optional<int64_t> First =
                    PageP->CurRowCnt() ? std::optional<int64_t>(PageP->Row(0)->DeviceId())
                                       : std::nullopt;
                // Two pages running that both start with device 1001 end the command with an
                // error. Empty pages are left out of the test. The count in the error covers the
                // pages taken before the repeated one: 1 when the second page repeats the first.
                if (First && First == LastFirst)
                    throw CCliError("the server's device cursor does not move: device " +
                                        std::to_string(*First) + " came first twice",
                                    {{"pageRequests", Doc["pageRequests"]}});
                LastFirst = First;
                nlohmann::json Page = A->Show.Json(PageP);
                Doc["pageRequests"] = Doc["pageRequests"].get<uint32_t>() + 1;
                for (nlohmann::json& Row : Page["rows"])
                    Doc["rows"].push_back(std::move(Row));
                Progress.SetDetail(std::to_string(Doc["rows"].size()) + " devices");
                // A page shorter than asked for is the last. With pages of 50, 120 devices take
                // three requests (50, 50, 20), and 100 devices also take three, the last one
                // empty.
                if (PageP->CurRowCnt() < int64_t{A->Page}) break;
            }
        });
        // The rows are shown once, after the loop has gathered them, so the text and the JSON form
        // come from the same finished document.
        Ctx.Output().Result(Doc, [&](std::ostream& Out) { DpiPrintRows(Out, Doc); });
    });
}
