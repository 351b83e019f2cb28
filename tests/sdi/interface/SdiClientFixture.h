// A status display client connected to a scripted server (see ScriptedClientTest.h), noting its
// notifications: "updates <sequence number>, <update>, ...", "messages <sequence number>,
// <message>, ...", "page close <number>", "file close <number>".
#pragma once

#include "Interface/CSdiClient.h"
#include "SdiTestData.h"
#include "support/ScriptedClientTest.h"

#include <string>

namespace SdiTest {

class CSdiTestClient : public QmTest::TNotingClient<CSdiClient>
{
public:
    using QmTest::TNotingClient<CSdiClient>::TNotingClient;

    void Notify_Update(TQmfRef<CSdiUpdateList> ListP) override
    {
        std::string Text = "updates " + std::to_string(ListP->SequenceNumber());
        while (const CSdiUpdate* UpdateP = ListP->NextUpdateP())
            Text += ", " + Describe(*UpdateP);
        Note(Text);
    }
    void Notify_Update(TQmfRef<CSdiLogMsgList> ListP) override
    {
        std::string Text = "messages " + std::to_string(ListP->SequenceNumber());
        while (const CSdiLogMsg* MsgP = ListP->NextP())
            Text += ", " + Describe(*MsgP);
        Note(Text);
    }
    void Notify_PageClose(uint32_t PageNum) override
    {
        Note("page close " + std::to_string(PageNum));
    }
    void Notify_FileClose(uint32_t FileNum) override
    {
        Note("file close " + std::to_string(FileNum));
    }
};

class SdiClientTest : public QmTest::TScriptedClientTest<CSdiTestClient>
{
protected:
    explicit SdiClientTest(uint32_t MaxPend = 10, uint32_t MemAlloc = 0)
        : TScriptedClientTest(CSdiPdu_RspGeneral::ID, MaxPend, MemAlloc)
    {
    }
};

} // namespace SdiTest
