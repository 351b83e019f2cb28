// Inbound dispatch over a small test interface: each PDU reaches the Receive of its class, and
// what has no class, no Receive or another class than its row's is left to the caller.
#include "Interface/TIfDispatch.h"
#include "Qmf/CQmfTrashPdu.h"
#include "TestInterfacePdu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Receives two requests, the event and the sink row; its Receive overloads are private.
class CTarget
{
public:
    std::string Seen;

private:
    friend struct ::IfDispatchAccess;
    void Receive(CTstPdu_Req_Hello& Pdu, int Tag)
    {
        Seen += "hello:" + std::string(Pdu.StringP()) + ":" + std::to_string(Tag) + " ";
    }
    void Receive(CTstPdu_Req_Ping& Pdu, int Tag)
    {
        Seen += "ping:" + std::to_string(Pdu.Value()) + ":" + std::to_string(Tag) + " ";
    }
    void Receive(CTstPdu_Evt_Tick& Pdu, int)
    {
        Seen += "tick:" + std::to_string(Pdu.Value2()) + " ";
    }
    void Receive(CTstPdu_Req_Opaque& Pdu, int)
    {
        Seen += "opaque:" + std::to_string(Pdu.PduID()) + " ";
    }
};

TEST(TIfDispatch, EachPduReachesTheReceiveOfItsClass)
{
    CTarget Target;
    CTstPdu_Req_Hello Hello("there", 0, DummyArg{}, 0);
    CTstPdu_Req_Ping Ping(7, DummyArg{}, 0);
    CTstPdu_Evt_Tick Tick(1, 2, DummyArg{}, 0);
    TIfSinkPdu<0x10> Opaque(0x4010);
    for (CTriPdu* PduP : std::initializer_list<CTriPdu*>{&Hello, &Ping, &Tick, &Opaque})
        EXPECT_TRUE(TIfDispatch<TstPduTypes>::Call(Target, *PduP, 3)) << PduP->PduID();
    EXPECT_EQ(Target.Seen, "hello:there:3 ping:7:3 tick:2 opaque:16400 ");
}

TEST(TIfDispatch, WhatHasNoReceiveOrIsNotItsRowsClassIsLeft)
{
    CTarget Target;
    CTstPdu_Req_Put Put(1, DummyArg{}, 0);         // a row without a Receive
    CTstPdu_Rsp_General General(0, DummyArg{}, 0); // likewise
    CIfSinkPdu Unknown(0x0030);                    // no row
    CIfSinkPdu Disguised(0x0003);                  // a sink carrying Hello's identifier
    CQmfTrashPdu Trash;                            // identifier 0, no row
    for (CTriPdu* PduP :
         std::initializer_list<CTriPdu*>{&Put, &General, &Unknown, &Disguised, &Trash})
        EXPECT_FALSE(TIfDispatch<TstPduTypes>::Call(Target, *PduP, 0)) << PduP->PduID();
    EXPECT_EQ(Target.Seen, "");
}

} // namespace
