// The simulator in the test's process (SimFixture.h) with a schedule of short delays in its data
// directory, native messaging clients connected to it that note every request it sends them as
// a line and answer it, and a client of its control socket.
#pragma once

#include "Interface/CCmiClient.h"
#include "support/tools/SimFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace CmiSim {

// Every request from the server as a line ("delivered 1001.1 00000000", "long rsp 1001.1
// Received"), in order of arrival, each answered with Answer().
class CRecordingClient : public QmTest::TLoginNoted<CCmiClient>
{
public:
    CRecordingClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}

    void Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override;
    void Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override;
    void Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override;
    void Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override;
    void Notify_DecodedLongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override;
    void Notify_DecodedLongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override;
    void Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override;
    void Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override;
    void Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                             CCmiRspTx_General* RspP) override;
    void Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                           CCmiRspTx_General* RspP) override;
    void Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                    CCmiRspTx_General* RspP) override;
    void Notify_ServiceLevel(const CmiServiceLevel& Level, CCmiRspTx_General* RspP) override;
    void Notify_GroupRsp(const CmiMessageKey& Key, const CmiGrpRspInfo& Info,
                         CCmiRspTx_General* RspP) override;
    void Notify_ForwardMsg(const CmiMessageKey& Key, const CmiFwdMsgInfo& Info,
                           CCmiRspTx_General* RspP) override;
    void Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP) override;
    void Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                      CCmiRspTx_General* RspP) override;

    std::vector<std::string> Lines() const;
    // Waits until Count lines have come (true), or a deadline passes.
    bool WaitLines(size_t Count) const;
    // The lines that start with Prefix.
    std::vector<std::string> LinesOf(const std::string& Prefix) const;

private:
    void Note(const std::string& Line, CCmiRspTx_General* RspP);

    mutable std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

// "1001.7".
std::string KeyText(const CmiMessageKey& Key);
// A message's key ("1001.7") or its refusal's code ("41700002").
std::string Submit(CCmiClient& Client, char Kind, uint32_t PAddr, uint16_t Flags = 0,
                   const std::string& Payload = "hello", uint32_t DeliverBefore = 0);

class CmiSimTest : public QmTest::TSimTest<CRecordingClient>
{
protected:
    // Every scheduled kind applies to every message it can (percent 100), its delay in tens
    // of milliseconds in the order of the kinds.
    static std::string ShortSchedule(const std::string& Rows = "");

    void SetUp() override;
    // Writes the schedule into the data directory (read at the next start).
    void WriteSchedule(const std::string& Text) const;
    // The control socket's answer to commands, each a node's contents for "cmi".
    std::string Control(const std::vector<std::string>& Commands) const;
    // Waits until the message's queue file no longer holds it: every report it was due to get
    // has been answered.
    bool Finished(const CmiMessageKey& Key) const;
};

} // namespace CmiSim
