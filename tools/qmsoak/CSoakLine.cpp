// A soak connection's window: starting, ending and starting again its transactions.
#include "qmsoak/CSoakLine.h"

void CSoakSlot::End(uint32_t Code)
{
    m_LineP->Ended(*this, Code);
}

CSoakLine::CSoakLine(SoakContext& Ctx, SoakIface Iface, uint32_t Number, bool Tls)
    : m_Ctx(Ctx), m_Iface(Iface), m_Number(Number), m_Tls(Tls)
{
}

void CSoakLine::Connect()
{
    if (Client().State() != TriClientState_Disconnected) return;
    Client().Connect(m_Tls ? &m_Ctx.Tls : &m_Ctx.Tcp, m_Ctx.User.c_str(), m_Ctx.Password.c_str());
}

void CSoakLine::Kick()
{
    if (m_Ctx.Stopping) return;
    Connect();
    if (Client().State() != TriClientState_Connected) return;
    for (auto& SlotP : m_Slots) {
        bool Idle = false;
        if (SlotP->m_Busy.compare_exchange_strong(Idle, true)) Start(*SlotP);
    }
}

bool CSoakLine::Stop()
{
    if (Client().State() == TriClientState_Connected) Client().Disconnect();
    return Client().State() == TriClientState_Disconnected;
}

void CSoakLine::Start(CSoakSlot& Slot)
{
    Slot.m_Id = m_Ctx.Ledger.Begin(m_Iface);
    ++Slot.m_Serial;
    Slot.m_Issuing = true;
    Issue(Slot);
    Slot.m_Issuing = false;
}

void CSoakLine::Ended(CSoakSlot& Slot, uint32_t Code)
{
    m_Ctx.Ledger.End(Slot.m_Id, Code);
    // An end within the issue (a refusal on the spot) waits for the kicker, so that a slot never
    // loops on a connection that refuses.
    if (!m_Ctx.Stopping && !Slot.m_Issuing && Client().State() == TriClientState_Connected)
        Start(Slot);
    else
        Slot.m_Busy = false;
}
