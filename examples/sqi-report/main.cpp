// sqi-report: lists the queue statistics files and prints the message tallies of the last hour
// of the newest, page by page.
//
//   QUILLMOR_PASSWORD=... sqi-report [-m MODULE] HOST USER
//
// MODULE is the server module by name (default Core). Exit codes: 0 done, 1 the statistics
// could not be read, 2 wrong command line, 3 no connection.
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

// Reads the statistics with one request after another on the main thread; only the connection's
// outcome comes from the transport thread, through the mutex-guarded Outcome. Report connects,
// lists the files, opens the last one listed and hands the pages of its last hour to PrintPage,
// which writes one line for each. The order matters: the hour queries follow the opening of the
// file, and the page request needs the week and hour that GetLastHour stored.
struct Options
{
    ModuleType Module = ModuleType::Core;
    std::string Host;
    std::string User;
    std::string Password;
};

std::optional<Options> Parse(int argc, char** argv)
{
    Options O;
    std::vector<std::string> Args(argv + 1, argv + argc);
    // A lone "-m" fails the size test, stays in Args and is then refused by the count of two
    // below.
    if (Args.size() > 1 && Args[0] == "-m") {
        const std::optional<ModuleType> Module = ModuleTypeFromName(Args[1]);
        if (!Module) return std::nullopt;
        O.Module = *Module;
        Args.erase(Args.begin(), Args.begin() + 2);
    }
    const char* PasswordP = std::getenv("QUILLMOR_PASSWORD");
    if (Args.size() != 2 || !PasswordP) return std::nullopt;
    O.Host = Args[0];
    O.User = Args[1];
    O.Password = PasswordP;
    return O;
}

// The connection's outcome, from the transport thread.
class Outcome
{
public:
    void Set(int64_t Code)
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Code = Code;
        m_Cv.notify_all();
    }
    std::optional<int64_t> Wait()
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        // An outcome set before this call satisfies the predicate at once, so an early event is
        // not lost. After a timeout m_Code is still empty, which tells the caller that no event
        // came.
        m_Cv.wait_for(Guard, std::chrono::seconds(30), [this] { return m_Code.has_value(); });
        return m_Code;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::optional<int64_t> m_Code;
};

void PrintPage(int64_t Num, const SqiPage& Page)
{
    std::printf("page %lld:", (long long)Num);
    // Walks the library's table of tally kinds, so the names and their order come from there.
    // Kinds without messages are left out; a page with no counts at all prints just "page 3:".
    for (const auto& Kind : SqiMsgTallyTypeNames) {
        const SqiMsgTally T = Page.SqiMsgTally(Kind.Value);
        if (T.MsgCnt() != 0) std::printf(" %s %lld", Kind.NameP, (long long)T.MsgCnt());
    }
    const SqiHoldTime Queue = Page.QueueTime();
    // A time of 450 and a count of 9 add ", queue hold 450 over 9"; the two are printed as they
    // come, without a division.
    if (Queue.MsgCnt() != 0)
        std::printf(", queue hold %lld over %lld", (long long)Queue.Time(),
                    (long long)Queue.MsgCnt());
    std::printf("\n");
}

int Report(const Options& O)
{
    // Has to outlive Client, whose handlers refer to it; being declared first, it is destroyed
    // last.
    Outcome Connected;
    SqiClient Client(O.Host, O.User, O.Password, O.Module, TransportType::Tcp);
    Client.ConnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<EventArgs>&) { Connected.Set(0); });
    Client.ConnectFailEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            Connected.Set(A->ResultCode());
        });
    Client.Connect();
    const std::optional<int64_t> Code = Connected.Wait();
    if (!Code || *Code != 0) {
        std::fprintf(stderr, "sqi-report: no connection to %s (0x%08X)\n", O.Host.c_str(),
                     unsigned(Code.value_or(0)));
        return 3;
    }
    std::unique_ptr<QmStringList> FilesP = Client.GetFiles();
    std::optional<std::string> Newest;
    // An empty name ends the list. Newest is overwritten on each turn and ends as the last name,
    // so the choice of file rests on the order of the listing.
    while (const std::optional<std::string> Name = FilesP->NextString()) {
        std::printf("file %s\n", Name->c_str());
        Newest = Name;
    }
    if (!Newest) {
        std::printf("no statistics\n");
        Client.Disconnect();
        return 1;
    }
    Client.FileOpen(*Newest);
    int64_t FirstWeek = 0, FirstHour = 0, LastWeek = 0, LastHour = 0;
    Client.GetFirstHour(&FirstWeek, &FirstHour);
    Client.GetLastHour(&LastWeek, &LastHour);
    std::printf("hours %lld:%lld to %lld:%lld\n", (long long)FirstWeek, (long long)FirstHour,
                (long long)LastWeek, (long long)LastHour);
    // Only the last hour is read; the first one serves just for the range printed above.
    std::unique_ptr<SqiPageCltn> PagesP = Client.GetPageCltn(LastWeek, LastHour, 1);
    for (int64_t P = 0; P < PagesP->PageCount(); ++P)
        PrintPage(P, *PagesP->Page(P));
    Client.Disconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> O = Parse(argc, argv);
    if (!O) {
        std::fprintf(stderr, "usage: QUILLMOR_PASSWORD=... sqi-report [-m MODULE] HOST USER\n");
        return 2;
    }
    if (QuillmorFramework::StartFramework() != 0) return 1;
    int Rc = 1;
    try {
        // Report destroys its client before the framework is stopped, even when it throws; an
        // exception leaves Rc at 1.
        Rc = Report(*O);
    } catch (const Exception& E) {
        std::fprintf(stderr, "sqi-report: %s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Rc;
}
