// CSoakLine: one connection of the soak with a window of transactions under way. Each slot of
// the window carries one transaction at a time: it is begun in the ledger, issued, and when its
// receiver ends it, recorded and followed by the next while the soak runs and the connection
// stands. A slot that ends while the connection is down waits for the kicker (Kick, on the
// soak's own thread), which also connects the client again when it is down.
#pragma once

#include "ZerER/CTriClient.h"
#include "qmsoak/SoakContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CSoakLine;

struct CSoakSlot
{
    explicit CSoakSlot(CSoakLine* LineP) : m_LineP(LineP) {}
    virtual ~CSoakSlot() = default;

    // A receiver's end of the slot's transaction. Transport thread.
    void End(uint32_t Code);

    CSoakLine* m_LineP;
    // Its place in the line's window.
    uint32_t m_Index = 0;
    uint64_t m_Id = 0;
    // Transactions this slot issued, for texts and ids of their own.
    uint64_t m_Serial = 0;
    std::atomic<bool> m_Busy{false};
    std::atomic<bool> m_Issuing{false};
};

class CSoakLine
{
public:
    CSoakLine(SoakContext& Ctx, SoakIface Iface, uint32_t Number, bool Tls);
    virtual ~CSoakLine() = default;
    CSoakLine(const CSoakLine&) = delete;
    CSoakLine& operator=(const CSoakLine&) = delete;

    // The soak's thread: connects a client that is down, starts the slots that wait.
    virtual void Kick();
    // Disconnects; true once the client is down.
    virtual bool Stop();
    // Ends Slot's transaction with Code. Transport thread.
    void Ended(CSoakSlot& Slot, uint32_t Code);

    SoakContext& Context() const { return m_Ctx; }
    uint32_t Number() const { return m_Number; }

protected:
    virtual CTriClient& Client() = 0;
    // Issues one transaction on Slot, whose receiver ends it with Slot.End.
    virtual void Issue(CSoakSlot& Slot) = 0;
    void AddSlot(std::unique_ptr<CSoakSlot> SlotP)
    {
        SlotP->m_Index = uint32_t(m_Slots.size());
        m_Slots.push_back(std::move(SlotP));
    }
    // Connects when the client is down.
    void Connect();

private:
    void Start(CSoakSlot& Slot);

    SoakContext& m_Ctx;
    SoakIface m_Iface;
    uint32_t m_Number;
    bool m_Tls;
    std::vector<std::unique_ptr<CSoakSlot>> m_Slots;
};

// The notifications every soak client gives its line's context.
template <typename ClientT> class TSoakClient : public ClientT
{
public:
    TSoakClient(SoakContext& Ctx, SoakIface Iface)
        : ClientT(Ctx.Pools[size_t(Iface)], TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()),
          m_Ctx(Ctx)
    {
    }
    void Notify_Connect() override {}
    void Notify_ConnectFail(uint32_t) override { ++m_Ctx.ConnectFails; }
    void Notify_Disconnect(uint32_t) override { ++m_Ctx.Disconnects; }
    void Notify_DisconnectFail(uint32_t) override {}

protected:
    SoakContext& m_Ctx;
};
