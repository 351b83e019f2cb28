// The provisioning line: on a thread of its own (the interface's requests are synchronous),
// subscribers of ids of its own added, read and every other one deleted, each answer noted; once
// the soak stops, each is read back and checked.
#include "Interface/CDpiClient.h"
#include "Qmf/QmfResultCodes.h"
#include "qmsoak/SoakLines.h"

#include <chrono>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <thread>

namespace {

// Ids of line N start at FirstId + N * IdsPerLine.
constexpr uint32_t FirstId = 1000000;
constexpr uint32_t IdsPerLine = 100000;
// Reads of a subscriber at the end (or waits for the connection) before it counts as unread.
constexpr int CheckTries = 400;
constexpr auto ConnectWait = std::chrono::milliseconds(20);

class CDpiSoakClient : public TSoakClient<CDpiClient>
{
public:
    using TSoakClient::TSoakClient;
};

class CDpiLine : public CSoakLine
{
public:
    CDpiLine(SoakContext& Ctx, uint32_t Number, bool Tls)
        : CSoakLine(Ctx, SoakIface::Dpi, Number, Tls),
          m_ClientP(new CDpiSoakClient(Ctx, SoakIface::Dpi)), m_Thread([this] { Run(); })
    {
    }
    ~CDpiLine() override
    {
        if (m_Thread.joinable()) m_Thread.join();
    }

    // The thread connects by itself.
    void Kick() override {}
    bool Stop() override
    {
        if (m_Thread.joinable()) m_Thread.join();
        return CSoakLine::Stop();
    }

protected:
    CTriClient& Client() override { return *m_ClientP; }
    void Issue(CSoakSlot&) override {}

private:
    // Whether the client is connected, after waiting a moment when it is not.
    bool Up()
    {
        if (m_ClientP->State() == TriClientState_Connected) return true;
        Connect();
        std::this_thread::sleep_for(ConnectWait);
        return false;
    }
    void Run()
    {
        const uint32_t First = FirstId + Number() * IdsPerLine;
        for (uint32_t Id = First; !Context().Stopping && Id < First + IdsPerLine;) {
            if (!Up()) continue;
            Cycle(Id++);
        }
        for (const auto& [Id, State] : m_States)
            Context().Subscribers.Check(State, Rows(Id));
    }
    // Adds the subscriber, reads it and deletes every other one.
    void Cycle(uint32_t Id)
    {
        const uint32_t Added = Timed([&] { return Add(Id); });
        m_States[Id] = Added == 0              ? SoakSubscriber::Added
                       : SoakUnanswered(Added) ? SoakSubscriber::Unsure
                                               : SoakSubscriber::Refused;
        Timed([&] {
            TQmfRef<TDpiCltn<DpiAccount>> RowsP;
            return m_ClientP->GetAccount(Id, &RowsP);
        });
        if (Id % 2 != 0) return;
        const uint32_t Deleted = Timed([&] { return m_ClientP->DelAccount(Id); });
        if (Deleted == 0) m_States[Id] = SoakSubscriber::Deleted;
        if (SoakUnanswered(Deleted)) m_States[Id] = SoakSubscriber::Unsure;
    }
    uint32_t Add(uint32_t Id)
    {
        CQmfPool* PoolP = m_ClientP->PoolP().Get();
        TQmfRef<TDpiCltn<DpiAccount>> CltnP;
        try {
            CltnP = new (PoolP) TDpiCltn<DpiAccount>(1, PoolP);
        } catch (const std::bad_alloc&) {
            return QmfRc::MemAllocFail;
        }
        DpiAccount& Row = CltnP->AddRow();
        Row.AccountId = Id;
        std::strncpy(Row.Name, "soak", sizeof Row.Name - 1);
        return m_ClientP->AddAccount(*CltnP);
    }
    // Runs one transaction through the ledger.
    template <typename CallT> uint32_t Timed(CallT Call)
    {
        const uint64_t Ledger = Context().Ledger.Begin(SoakIface::Dpi);
        const uint32_t Result = Call();
        Context().Ledger.End(Ledger, Result);
        return Result;
    }
    // The rows the server holds of Id, once a read of it is answered.
    std::optional<uint32_t> Rows(uint32_t Id)
    {
        for (int Try = 0; Try < CheckTries; ++Try) {
            if (!Up()) continue;
            TQmfRef<TDpiCltn<DpiAccount>> RowsP;
            const uint32_t Result = m_ClientP->GetAccount(Id, &RowsP);
            if (Result == 0) return RowsP ? RowsP->CurRowCnt() : 0;
            if (Result == QmfRc::RowNotFound) return 0;
        }
        return std::nullopt;
    }

    TQmfRef<CDpiSoakClient> m_ClientP;
    std::map<uint32_t, SoakSubscriber> m_States;
    std::thread m_Thread;
};

} // namespace

std::unique_ptr<CSoakLine> SoakMakeDpiLine(SoakContext& Ctx, uint32_t Number, bool Tls)
{
    return std::make_unique<CDpiLine>(Ctx, Number, Tls);
}
