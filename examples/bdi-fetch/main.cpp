// bdi-fetch: collects every billing record waiting at a server, batch after batch, and prints
// one line per record.
//
//   QUILLMOR_PASSWORD=... bdi-fetch [-m MODULE] [-n MAX] HOST USER
//
// MODULE is the server module by name (default BillX), MAX the most records a batch holds
// (default 100). Each line is "<sequence> <activity> <personal address> <message text>
// <event text>". Exit codes: 0 done, 1 a request failed, 2 wrong command line, 3 no connection.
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
    ModuleType Module = ModuleType::BillX;
    int64_t Max = 100;
    std::string Host;
    std::string User;
    std::string Password;
};

std::optional<Options> Parse(int argc, char** argv)
{
    Options O;
    std::vector<std::string> Args(argv + 1, argv + argc);
    while (Args.size() > 1 && (Args[0] == "-m" || Args[0] == "-n")) {
        if (Args[0] == "-m") {
            const std::optional<ModuleType> Module = ModuleTypeFromName(Args[1]);
            if (!Module) return std::nullopt;
            O.Module = *Module;
        } else {
            char* EndP = nullptr;
            O.Max = std::strtoll(Args[1].c_str(), &EndP, 10);
            if (*EndP || O.Max < 1) return std::nullopt;
        }
        Args.erase(Args.begin(), Args.begin() + 2);
    }
    const char* PasswordP = std::getenv("QUILLMOR_PASSWORD");
    if (Args.size() != 2 || !PasswordP) return std::nullopt;
    O.Host = Args[0];
    O.User = Args[1];
    O.Password = PasswordP;
    return O;
}

// The connection's outcome, which the transport thread reports.
class Outcome
{
public:
    void Set(int64_t Code)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Code = Code;
        m_Cv.notify_all();
    }
    // 0 when connected, the failure's code, or empty when nothing came in time.
    std::optional<int64_t> Wait(std::chrono::seconds Limit)
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        m_Cv.wait_for(Guard, Limit, [this] { return m_Code.has_value(); });
        return m_Code;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::optional<int64_t> m_Code;
};

void Print(const BdiRec& R)
{
    const char* ActivityP = QmfEnumName(BdiActivityTypeNames, R.Activity());
    std::printf("%llu %s %lld %s %s\n", static_cast<unsigned long long>(R.SequenceNum()),
                ActivityP ? ActivityP : "?", static_cast<long long>(R.PAddr()),
                R.MsgStr().value_or("-").c_str(), R.EventStr().value_or("-").c_str());
}

int Fetch(const Options& O)
{
    Outcome Connected;
    BdiClient Client(O.Host, O.User, O.Password, O.Module, TransportType::Tcp);
    Client.ConnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<EventArgs>&) { Connected.Set(0); });
    Client.ConnectFailEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            Connected.Set(A->ResultCode());
        });
    Client.Connect();
    const std::optional<int64_t> Code = Connected.Wait(std::chrono::seconds(30));
    if (Code != 0) {
        std::fprintf(stderr, "bdi-fetch: no connection to %s (0x%08llX)\n", O.Host.c_str(),
                     static_cast<unsigned long long>(Code.value_or(0)));
        return 3;
    }
    // Each batch asked for after another counts the one before as received.
    int64_t Fetched = 0;
    bool More = true;
    while (More) {
        std::unique_ptr<BdiRecordSet> SetP = Client.GetNext(O.Max);
        for (int64_t i = 0; i < SetP->Count(); ++i)
            Print(*SetP->Rec(i));
        Fetched += SetP->Count();
        More = SetP->Overflow();
    }
    std::printf("%lld records\n", static_cast<long long>(Fetched));
    Client.Disconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> O = Parse(argc, argv);
    if (!O) {
        std::fprintf(stderr,
                     "usage: QUILLMOR_PASSWORD=... bdi-fetch [-m MODULE] [-n MAX] HOST USER\n");
        return 2;
    }
    if (QuillmorFramework::StartFramework() != 0) return 3;
    int Result = 1;
    try {
        Result = Fetch(*O);
    } catch (const Exception& E) {
        std::fprintf(stderr, "bdi-fetch: %s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Result;
}
