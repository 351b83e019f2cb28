// msgi-send: sends one message to a device through the messaging interface and waits for its
// delivery report.
//
//   QUILLMOR_PASSWORD=... msgi-send [-m MODULE] [-w SECONDS] [-s] HOST USER PADDR TEXT
//
// MODULE is the server module by name (default Core), SECONDS how long the connection and then
// the report are waited for (default 30); -s prints the client's statistics at the end. Exit codes:
// 0 delivered, 1 refused or not delivered, 2 wrong command line, 3 no connection, 4 no report in
// time.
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
    int64_t PAddr = 0;
    std::string Text;
    bool Stats = false;
};

std::optional<Options> Parse(int argc, char** argv)
{
    Options O;
    std::vector<std::string> Args(argv + 1, argv + argc);
    while (Args.size() > 1 && (Args[0] == "-m" || Args[0] == "-w" || Args[0] == "-s")) {
        if (Args[0] == "-s") {
            O.Stats = true;
            Args.erase(Args.begin());
            continue;
        }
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
    char* EndP = nullptr;
    if (Args.size() != 4 || !PasswordP) return std::nullopt;
    O.PAddr = std::strtoll(Args[2].c_str(), &EndP, 10);
    if (*EndP || O.PAddr < 0 || O.PAddr > 0xFFFFFFFF) return std::nullopt;
    O.Host = Args[0];
    O.User = Args[1];
    O.Password = PasswordP;
    O.Text = Args[3];
    return O;
}

// What the transport thread reports to the main thread: the connection's outcome and the
// delivery reports.
class Reports
{
public:
    void Connected(int64_t Code)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Connect = Code;
        m_Cv.notify_all();
    }
    void Delivered(const MsgIMessageKey& Key, int64_t Result)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Delivered.emplace_back(Key, Result);
        m_Cv.notify_all();
    }
    // The connection's code (0: connected), empty when none came in time.
    std::optional<int64_t> WaitConnect(std::chrono::seconds Wait)
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        m_Cv.wait_for(Guard, Wait, [this] { return m_Connect.has_value(); });
        return m_Connect;
    }
    // The result of the report of Key, empty when none came in time.
    std::optional<int64_t> WaitDelivered(const MsgIMessageKey& Key, std::chrono::seconds Wait)
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        std::optional<int64_t> Result;
        m_Cv.wait_for(Guard, Wait, [&] {
            for (const auto& [K, R] : m_Delivered)
                if (K == Key) Result = R;
            return Result.has_value();
        });
        return Result;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::optional<int64_t> m_Connect;
    std::vector<std::pair<MsgIMessageKey, int64_t>> m_Delivered;
};

int Send(const Options& O)
{
    Reports R;
    MsgIClient Client(O.Host, O.User, O.Password, O.Module, TransportType::Tcp);
    Client.ConnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<EventArgs>&) { R.Connected(0); });
    Client.ConnectFailEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            R.Connected(A->ResultCode());
        });
    // Reports come on the transport thread. Each is answered before the main thread hears of
    // it, so that the answer goes out ahead of the disconnection that may follow.
    Client.MsgDeliveredEvent.Add([&](MsgIClient&, const std::shared_ptr<MsgDeliveredEventArgs>& A) {
        A->Responder().Respond(0);
        R.Delivered(A->MessageKey(), A->Result());
    });

    Client.Connect();
    const std::optional<int64_t> Connect = R.WaitConnect(O.Wait);
    if (!Connect || *Connect != 0) {
        std::fprintf(stderr, "msgi-send: no connection to %s (0x%08X)\n", O.Host.c_str(),
                     unsigned(Connect.value_or(0)));
        return 3;
    }

    const MsgIMsgHead Head(O.PAddr,
                           MsgIMsgInfo(0, 0, MsgIMsgType::Fwd_Alphanumeric, 0,
                                       MsgIMsgFlag::NotifyUponAck, MsgIServiceLevelFlag::NoFlags));
    const std::vector<uint8_t> Payload(O.Text.begin(), O.Text.end());
    const MsgIMessageKey Key = Client.QPMsg(&Head, &Payload);
    std::printf("sent %lld.%lld\n", (long long)Key.DeviceId(), (long long)Key.Msn());

    const std::optional<int64_t> Result = R.WaitDelivered(Key, O.Wait);
    if (!Result)
        std::printf("no delivery report within %lld s\n", (long long)O.Wait.count());
    else if (*Result == 0)
        std::printf("delivered\n");
    else
        std::printf("not delivered (0x%08X)\n", unsigned(*Result));
    if (O.Stats) std::printf("statistics %s\n", Client.StatisticsJson().c_str());
    Client.Disconnect();
    return !Result ? 4 : *Result == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> O = Parse(argc, argv);
    if (!O) {
        std::fprintf(stderr, "usage: QUILLMOR_PASSWORD=... msgi-send [-m MODULE] [-w SECONDS] "
                             "HOST USER PADDR TEXT\n");
        return 2;
    }
    if (QuillmorFramework::StartFramework() != 0) return 1;
    int Rc = 1;
    try {
        Rc = Send(*O);
    } catch (const Exception& E) {
        std::fprintf(stderr, "msgi-send: %s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Rc;
}
