// dpi-provision: creates an account and a device of that account in the subscriber database,
// then reads the device back and prints it.
//
//   QUILLMOR_PASSWORD=... dpi-provision [-m MODULE] [-w SECONDS] HOST USER ACCOUNT PADDR NAME
//
// ACCOUNT is the new account's id, PADDR the new device's address, NAME the account's name and
// the device's last name. MODULE is the server module by name (default Core), SECONDS how long
// the connection is waited for (default 30). Exit codes: 0 done, 1 refused, 2 wrong command
// line, 3 no connection.
#include <Quillmor.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace Tavrin::QuillmorDotNet;

namespace {

struct Options
{
    ModuleType Module = ModuleType::Core;
    std::chrono::seconds Wait{30};
    std::string Host;
    std::string User;
    std::string Password;
    int64_t Account = 0;
    int64_t PAddr = 0;
    std::string Name;
};

std::optional<int64_t> Number(const std::string& Text)
{
    char* EndP = nullptr;
    const long long V = std::strtoll(Text.c_str(), &EndP, 10);
    if (Text.empty() || *EndP) return std::nullopt;
    return V;
}

std::optional<Options> Parse(int argc, char** argv)
{
    Options O;
    std::vector<std::string> Args(argv + 1, argv + argc);
    while (Args.size() > 1 && (Args[0] == "-m" || Args[0] == "-w")) {
        if (Args[0] == "-m") {
            const std::optional<ModuleType> Module = ModuleTypeFromName(Args[1]);
            if (!Module) return std::nullopt;
            O.Module = *Module;
        } else {
            O.Wait = std::chrono::seconds(std::strtoul(Args[1].c_str(), nullptr, 10));
        }
        Args.erase(Args.begin(), Args.begin() + 2);
    }
    const char* PasswordP = std::getenv("QUILLMOR_PASSWORD");
    if (Args.size() != 5 || !PasswordP) return std::nullopt;
    const std::optional<int64_t> Account = Number(Args[2]), PAddr = Number(Args[3]);
    if (!Account || !PAddr) return std::nullopt;
    O.Host = Args[0];
    O.User = Args[1];
    O.Password = PasswordP;
    O.Account = *Account;
    O.PAddr = *PAddr;
    O.Name = Args[4];
    return O;
}

// The connection's outcome, reported on the transport thread: 0 connected, or the code.
class Outcome
{
public:
    void Set(int64_t Code)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Code = Code;
        m_Cv.notify_all();
    }
    std::optional<int64_t> Wait(std::chrono::seconds Wait)
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        m_Cv.wait_for(Guard, Wait, [this] { return m_Code.has_value(); });
        return m_Code;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::optional<int64_t> m_Code;
};

void Provision(DpiClient& Client, const Options& O)
{
    DpiAccountCltn Accounts(1);
    const auto Account = Accounts.AddRow();
    Account->SetAccountId(O.Account);
    Account->SetName(O.Name);
    Account->SetOwner(O.User);
    Client.AddAccount(&Accounts);

    DpiDeviceCltn Devices(1);
    const auto Device = Devices.AddRow();
    Device->SetDeviceId(O.PAddr);
    Device->SetAcctKey(O.Account);
    Device->SetLastName(O.Name);
    Device->SetSerialNum("SN" + std::to_string(O.PAddr));
    Device->SetMode(DpiDevModeType::DevModeType_Grant);
    Client.AddDevice(&Devices);

    const std::unique_ptr<DpiDeviceCltn> ReadP = Client.GetDevice(O.PAddr);
    for (int64_t i = 0; i < ReadP->CurRowCnt(); ++i) {
        const auto Row = ReadP->Row(i);
        std::printf("device %lld: %s, account %lld, serial %s\n",
                    static_cast<long long>(Row->DeviceId()), Row->LastName().c_str(),
                    static_cast<long long>(Row->AcctKey()), Row->SerialNum().c_str());
    }
}

int Run(const Options& O)
{
    Outcome Connected;
    DpiClient Client(O.Host, O.User, O.Password, O.Module, TransportType::Tcp);
    Client.ConnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<EventArgs>&) { Connected.Set(0); });
    Client.ConnectFailEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            Connected.Set(A->ResultCode());
        });
    Client.Connect();
    const std::optional<int64_t> Code = Connected.Wait(O.Wait);
    if (!Code || *Code) {
        std::fprintf(stderr, "no connection to %s (%s)\n", O.Host.c_str(),
                     Code ? std::to_string(*Code).c_str() : "no answer");
        return 3;
    }
    try {
        Provision(Client, O);
    } catch (const GeneralException& E) {
        std::fprintf(stderr, "refused: %s\n", E.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> O = Parse(argc, argv);
    if (!O) {
        std::fprintf(stderr, "usage: QUILLMOR_PASSWORD=... dpi-provision [-m MODULE] "
                             "[-w SECONDS] HOST USER ACCOUNT PADDR NAME\n");
        return 2;
    }
    QuillmorFramework::StartFramework();
    int Exit = 2;
    try {
        Exit = Run(*O);
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Exit;
}
