// The status display facade fixture: its scripted answers and server traffic.
#include "SdiFacadeFixture.h"

#include "Qmf/CQmfStringList.h"
#include "ZerER/TriStart.h"

#include <gtest/gtest.h>

namespace SdiFacadeTest {

// The returned function holds its own copy of Result, so a test can install it with Answer and
// leave it there for later requests. Zero means success; other values make the client's call
// raise.
AnswerFn AnswerGeneral(uint32_t Result)
{
    return [Result](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(new CSdiPdu_RspGeneral(Result, DummyArg{}, Tri_CurrentTime()));
    };
}

AnswerFn AnswerNumber(uint32_t Num)
{
    return [Num](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(new CSdiPdu_RspObjNum(0u, Num, DummyArg{}, Tri_CurrentTime()));
    };
}

// The client reads these names back as a string list, which is why they travel as the data of a
// general answer and not in its body.
AnswerFn AnswerNames(const std::vector<std::string>& Names)
{
    return [Names](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        // Each name takes its length plus one byte for its zero: "a" and "bc" need 2 + 3 = 5. A
        // name that does not fit fails the test at AddString.
        uint32_t Size = 0;
        for (const std::string& Name : Names)
            Size += uint32_t(Name.size() + 1);
        TQmfRef<CQmfStringListOdaSrc> ListP = new CQmfStringListOdaSrc(Size, PoolP);
        for (const std::string& Name : Names)
            EXPECT_TRUE(ListP->AddString(Name.c_str()));
        RspP->Respond(new CSdiPdu_RspGeneral(0, TQmfRef<CTriOda>(ListP.Get()), DummyArg{},
                                             Tri_CurrentTime()));
    };
}

TQmfRef<CTriPdu> SdiFacade::PageUpdate(const std::vector<CSdiUpdate>& Updates)
{
    CSdiUpdateListSrc Src;
    for (const CSdiUpdate& U : Updates)
        Src.Add(U);
    TQmfRef<CTriOda> DataP;
    // A failed encoding is noted with EXPECT_TRUE, since the fatal ASSERT forms cannot be used in
    // a function that returns a value.
    EXPECT_TRUE(Src.Encode(m_PoolP, &DataP));
    return new CSdiPdu_ReqPageUpdate(1, DataP, DummyArg{}, Tri_CurrentTime());
}

TQmfRef<CTriPdu>
SdiFacade::FileUpdate(const std::vector<std::pair<uint32_t, std::string>>& Messages)
{
    CSdiLogMsgListSrc Src;
    // Each message gets the same record: timestamp 100, sequence number 7, subjects 1 to 4, and
    // two bytes above 0x7F to show their sign. The text offset is left 0 because the encoder fills
    // it in.
    for (const auto& [FileNum, Text] : Messages)
        Src.Add(FileNum, SdiLogCell{100, 7, {1, 2, 3, 4}, 0xFF, 0xFE, 0}, Text);
    TQmfRef<CTriOda> DataP;
    EXPECT_TRUE(Src.Encode(m_PoolP, &DataP));
    return new CSdiPdu_ReqFileUpdate(1, DataP, DummyArg{}, Tri_CurrentTime());
}

namespace {

// The kind of a PDU sits in the top two bits of its info byte. The whole byte is written, so the
// lower six bits become zero.
TQmfRef<CTriPdu> AsEvent(TQmfRef<CTriPdu> PduP)
{
    PduP->PduInfo(uint8_t(CTriPdu::PduEvent << 6));
    return PduP;
}

} // namespace

TQmfRef<CTriPdu> SdiFacade::PageClose(uint32_t PageNum)
{
    return AsEvent(new CSdiPdu_ReqPageClose(PageNum, DummyArg{}, 0));
}

TQmfRef<CTriPdu> SdiFacade::FileClose(uint32_t FileNum)
{
    return AsEvent(new CSdiPdu_ReqFileClose(FileNum, DummyArg{}, 0));
}

// The answer must be scripted before the call, which blocks until it comes. The name is the same
// for each page, as the answer alone decides the number.
int64_t SdiFacade::SubscribePage(uint32_t Num)
{
    Answer(AnswerNumber(Num));
    return m_ClientP->PageSubscribe("Status");
}

} // namespace SdiFacadeTest
