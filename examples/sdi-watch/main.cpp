// sdi-watch: subscribes to a status page and prints its fields as they change.
//
//   QUILLMOR_PASSWORD=... sdi-watch [-m MODULE] [-n UPDATES] HOST USER PAGE
//
// MODULE is the server module by name (default Monitor); the program ends after UPDATES field
// updates (default 20). Exit codes: 0 done, 1 the page could not be watched, 2 wrong command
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

// Turns events from the library's transport thread into text lines that the main thread prints.
// Watch registers its handlers and connects; the handlers put the connection's outcome and the
// formatted updates into a shared Updates object guarded by one mutex. The main thread blocks on
// that object, first for the outcome, then once for each line. The 30 seconds below bound each of
// these waits separately, so a page that keeps changing can be watched for much longer.
constexpr std::chrono::seconds Wait{30};

struct Options
{
    ModuleType Module = ModuleType::Monitor;
    unsigned long Updates = 20;
    std::string Host;
    std::string User;
    std::string Password;
    std::string Page;
};

std::optional<Options> Parse(int argc, char** argv)
{
    Options O;
    std::vector<std::string> Args(argv + 1, argv + argc);
    // The size test keeps Args[1] valid. Each turn removes a flag with its value, so "-n 5 H U P"
    // leaves just H, U and P for the count of three below.
    while (Args.size() > 1 && (Args[0] == "-m" || Args[0] == "-n")) {
        if (Args[0] == "-m") {
            const std::optional<ModuleType> Module = ModuleTypeFromName(Args[1]);
            if (!Module) return std::nullopt;
            O.Module = *Module;
        } else {
            O.Updates = std::strtoul(Args[1].c_str(), nullptr, 10);
            // strtoul gives 0 for text that does not start with a number, so "-n abc" is refused
            // along with "-n 0".
            if (O.Updates == 0) return std::nullopt;
        }
        Args.erase(Args.begin(), Args.begin() + 2);
    }
    const char* PasswordP = std::getenv("QUILLMOR_PASSWORD");
    if (Args.size() != 3 || !PasswordP) return std::nullopt;
    O.Host = Args[0];
    O.User = Args[1];
    O.Page = Args[2];
    O.Password = PasswordP;
    return O;
}

// A field's value as text.
std::string ValueText(const SdiUpdate& U)
{
    // The accessor has to match the type. to_string writes a double with six decimals, so 1.5
    // becomes "1.500000"; raw data falls through to the size, such as "16 bytes".
    switch (U.Type()) {
    case SdiStatisticType::TypeDouble:
        return std::to_string(U.Double());
    case SdiStatisticType::TypeInt:
        return std::to_string(U.Int());
    case SdiStatisticType::TypeBool:
        return U.Bool() ? "true" : "false";
    case SdiStatisticType::TypeString:
    case SdiStatisticType::TypeText:
        return U.String();
    case SdiStatisticType::TypeData:
        break;
    }
    return std::to_string(U.Data().size()) + " bytes";
}

// The lines the transport thread makes of the updates, for the main thread to print.
class Updates
{
public:
    void Connected(int64_t Code)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Connect = Code;
        m_Cv.notify_all();
    }
    void Add(std::string Line)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Lines.push_back(std::move(Line));
        m_Cv.notify_all();
    }
    std::optional<int64_t> WaitConnect()
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        // The predicate is tested before sleeping, so an outcome set before this call is returned
        // at once. The result of wait_for is not needed: after a timeout m_Connect is still empty.
        m_Cv.wait_for(Guard, Wait, [this] { return m_Connect.has_value(); });
        return m_Connect;
    }
    // The next line; empty when none came in time.
    std::optional<std::string> Next()
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        if (!m_Cv.wait_for(Guard, Wait, [this] { return !m_Lines.empty(); })) return std::nullopt;
        std::string Line = std::move(m_Lines.front());
        m_Lines.erase(m_Lines.begin());
        return Line;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    // Empty until a connection event comes, then 0 for connected or the failure's code; a later
    // event overwrites it.
    std::optional<int64_t> m_Connect;
    // Oldest first: Add appends at the back and Next takes from the front, so lines are printed in
    // order of arrival.
    std::vector<std::string> m_Lines;
};

int Watch(const Options& O)
{
    // Declared before Client and so destroyed after it, because the handlers keep a reference to
    // U.
    Updates U;
    SdiClient Client(O.Host, O.User, O.Password, O.Module, TransportType::Tcp);
    Client.ConnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<EventArgs>&) { U.Connected(0); });
    Client.ConnectFailEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            U.Connected(A->ResultCode());
        });
    Client.UpdateListEvent.Add([&](SdiClient&,
                                   const std::shared_ptr<SdiClient::UpdateListEventArgs>& A) {
        const SdiUpdate& Update = A->Update();
        // The text is made here on the transport thread, so only a finished string crosses to the
        // main thread.
        U.Add(O.Page + " field " + std::to_string(Update.FieldNum()) + " = " + ValueText(Update));
    });

    Client.Connect();
    const std::optional<int64_t> Connect = U.WaitConnect();
    if (!Connect || *Connect != 0) {
        std::fprintf(stderr, "sdi-watch: no connection to %s (0x%08X)\n", O.Host.c_str(),
                     unsigned(Connect.value_or(0)));
        return 3;
    }
    const int64_t PageNum = Client.PageSubscribe(O.Page);
    std::printf("watching %s (page %lld)\n", O.Page.c_str(), (long long)PageNum);
    std::fflush(stdout);
    for (unsigned long Seen = 0; Seen < O.Updates; ++Seen) {
        const std::optional<std::string> Line = U.Next();
        // Thirty seconds without a new line end the watch early; the page is still unsubscribed
        // and the result is still 0.
        if (!Line) break;
        std::printf("%s\n", Line->c_str());
        std::fflush(stdout);
    }
    Client.PageUnsubscribe(PageNum);
    Client.Disconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> O = Parse(argc, argv);
    if (!O) {
        std::fprintf(stderr,
                     "usage: QUILLMOR_PASSWORD=... sdi-watch [-m MODULE] [-n UPDATES] HOST USER "
                     "PAGE\n");
        return 2;
    }
    if (QuillmorFramework::StartFramework() != 0) return 1;
    int Rc = 1;
    try {
        // Client lives inside Watch, so it is destroyed before StopFramework runs, whether Watch
        // returns or throws. After an exception Rc keeps its 1.
        Rc = Watch(*O);
    } catch (const Exception& E) {
        std::fprintf(stderr, "sdi-watch: %s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Rc;
}
