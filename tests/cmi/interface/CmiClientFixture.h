// A messaging client connected to a scripted server on loopback, with a running transport and a
// recording of everything the client notifies and logs. The bare client leaves the server's
// requests to CCmiClient's defaults; the recording client notes each as text and keeps its
// responder for the test to answer.
#pragma once

#include "CmiTestData.h"
#include "Interface/CCmiClient.h"
#include "support/ScriptedClientTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace CmiTest {

// Notifications as lines of a recording log (level 'n'), in arrival order; the responders of the
// server's requests are kept for the test.
class CBareClient : public QmTest::TNotingClient<CCmiClient>
{
public:
    using QmTest::TNotingClient<CCmiClient>::TNotingClient;

    // Numbering is from 0 in the order the responders were kept. An index past the end gives null,
    // so a test may ask before the request has come. The reference is returned by value and stays
    // good after the lock is gone or the list is emptied.
    TQmfRef<CCmiRspTx_General> Responder(size_t i) const
    {
        // The size check and the copy are under one lock, since a push_back in between could move
        // the elements.
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return i < m_Responders.size() ? m_Responders[i] : nullptr;
    }
    // The responders hold the client: dropped before it, so that it can go.
    void DropResponders()
    {
        // Once the list is empty, Responder gives null for each index, and the next responder kept
        // is number 0 again.
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Responders.clear();
    }

protected:
    // Keeps the responder (when given) before the note is written.
    void Note(const std::string& Text, CCmiRspTx_General* RspP)
    {
        // The order matters to a test that waits for the text and then calls Responder: the
        // responder is already in the list when the text can be seen. The inner block ends the
        // lock before the base writes the note, so m_Mutex is not held during that call.
        if (RspP) {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Responders.push_back(RspP);
        }
        QmTest::TNotingClient<CCmiClient>::Note(Text);
    }

private:
    // Guards m_Responders alone. It is mutable because Responder is const and still has to lock.
    mutable std::mutex m_Mutex;
    // Holds no null entries: a request without a responder leaves a line in the log but nothing
    // here. The index of a responder can therefore be lower than the index of its line.
    std::vector<TQmfRef<CCmiRspTx_General>> m_Responders;
};

// Device 5 with message number 7 gives "5.7", the form in which the tests look for a message in
// the recorded lines.
inline std::string KeyText(const CmiMessageKey& Key)
{
    return std::to_string(Key.DeviceId) + "." + std::to_string(Key.Msn);
}

// Each override turns its arguments into one line of text and hands it to Served with the
// responder. None of them answers the server; the test does that through Responder. The wording of
// the lines is what tests compare against, so a changed word or space here breaks them.
class CRecordingClient : public CBareClient
{
public:
    using CBareClient::CBareClient;

    void Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override
    {
        // Key 5.7 with data 0x0102 and no payload gives "misc data msg 5.7 258 none": the data is
        // in decimal, and Str writes "none" for a null payload.
        Served("misc data msg " + KeyText(Key) + " " + std::to_string(Data) + " " + Str(PayloadP),
               RspP);
    }
    void Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override
    {
        Served("misc data rsp " + KeyText(Key) + " " + std::to_string(Data) + " " + Str(PayloadP),
               RspP);
    }
    void Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override
    {
        Served("long msg " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override
    {
        Served("long rsp " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_DecodedLongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override
    {
        Served("decoded long msg " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_DecodedLongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override
    {
        Served("decoded long rsp " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override
    {
        Served("can msg " + KeyText(Key) + " " + Canned(Info), RspP);
    }
    void Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override
    {
        Served("can rsp " + KeyText(Key) + " " + Canned(Info), RspP);
    }
    void Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                             CCmiRspTx_General* RspP) override
    {
        // The result is written as a code by Hex, so success reads "delivered 4501.1 00000000".
        Served("delivered " + KeyText(Key) + " " + Hex(Result), RspP);
    }
    void Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                           CCmiRspTx_General* RspP) override
    {
        // The status is a plain decimal number, not its name: RetranReq comes out as 2.
        Served("status " + KeyText(Key) + " " + std::to_string(StatusCode), RspP);
    }
    void Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                    CCmiRspTx_General* RspP) override
    {
        Served("mcr " + KeyText(Key) + " " + std::to_string(Info.MCR) + " " +
                   std::string(Info.View()),
               RspP);
    }
    void Notify_ServiceLevel(const CmiServiceLevel& L, CCmiRspTx_General* RspP) override
    {
        // There is no message key in this notification; the address at the front tells which
        // device the line is about.
        Served("service level " + std::to_string(L.PAddr) + " " + std::to_string(L.ServiceLevel) +
                   " " + std::to_string(L.Zone) + " " + std::to_string(L.Spid) + " " +
                   std::to_string(L.Region) + " " + std::to_string(L.State) + " " +
                   std::to_string(L.Reserved),
               RspP);
    }
    void Notify_GroupRsp(const CmiMessageKey& Key, const CmiGrpRspInfo& Info,
                         CCmiRspTx_General* RspP) override
    {
        // Of the 40 body bytes, 8 are the key, 4 the device, 1 the MCR and 16 the text. That
        // leaves 11 for the two receipt fields and the reserved bytes, so Reserved[8] is the last
        // byte before the text, and a record read at a wrong offset shows in the line.
        Served("group rsp " + KeyText(Key) + " " + std::to_string(Info.DeviceId) + " " +
                   std::to_string(Info.MCR) + " " + std::to_string(Info.ReadRcpt) + " " +
                   std::to_string(Info.DeliveryRcpt) + " " + std::to_string(Info.Reserved[8]) +
                   " " + std::string(Info.View()),
               RspP);
    }
    void Notify_ForwardMsg(const CmiMessageKey& Key, const CmiFwdMsgInfo& Info,
                           CCmiRspTx_General* RspP) override
    {
        // Key, address and address type take 13 of the 144 body bytes, so Rest has 131 and
        // Rest[130] is the last byte of the body. Having it in the line shows that the record was
        // read to its end.
        Served("forward " + KeyText(Key) + " " + std::to_string(Info.PAddr) + " " +
                   std::to_string(Info.AddrType) + " " + std::to_string(Info.Rest[130]),
               RspP);
    }
    // The name has to match the virtual function in CCmiClient letter for letter; with override,
    // any other spelling here does not compile.
    void Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP) override
    {
        Served("alias changed " + std::to_string(PAddr), RspP);
    }
    void Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                      CCmiRspTx_General* RspP) override
    {
        Served("data changed " + std::to_string(PAddr) + " " + std::to_string(DataIndex), RspP);
    }

private:
    void Served(const std::string& Text, CCmiRspTx_General* RspP)
    {
        // The suffix makes a missing responder visible in the text, so a test that expects the
        // plain line fails when none was given.
        Note(RspP ? Text : Text + " (no responder)", RspP);
    }
    // Address 1, message 2 and the texts "addr" and "msg" give "1:2 addr|msg". The bar keeps the
    // two texts apart even when one is empty.
    static std::string Canned(const CmiCannedMsgInfo& Info)
    {
        return std::to_string(Info.Addr) + ":" + std::to_string(Info.Msg) + " " +
               std::string(Info.AddrView()) + "|" + std::string(Info.MsgView());
    }
};

// Each test gets a transport, a scripted server and a connected client of ClientT.
template <typename ClientT> class TCmiClientTest : public QmTest::TScriptedClientTest<ClientT>
{
protected:
    // The identifier of the general response is fixed for the messaging interface; a derived
    // fixture chooses only the two limits, which go to the base unchanged.
    explicit TCmiClientTest(uint32_t MaxPend = 10, uint32_t MemAlloc = 0)
        : QmTest::TScriptedClientTest<ClientT>(CCmiPdu_RspGeneral::ID, MaxPend, MemAlloc)
    {
    }
    using QmTest::TScriptedClientTest<ClientT>::ClientP;

    void TearDown() override
    {
        // The client can be null here when none was made. The responders go before the base's
        // TearDown because each one keeps a reference to the client, which would otherwise outlive
        // the steps that take it down.
        if (ClientP) ClientP->DropResponders();
        QmTest::TScriptedClientTest<ClientT>::TearDown();
    }
};

using CmiClientTest = TCmiClientTest<CRecordingClient>;
using CmiBareClientTest = TCmiClientTest<CBareClient>;

} // namespace CmiTest
