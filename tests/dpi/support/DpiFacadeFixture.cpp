// The provisioning facade fixture: its scripted answers and its row store.
#include "dpi/support/DpiFacadeFixture.h"

#include "Interface/DpiRequests.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "support/PduTestData.h"

namespace DpiFacadeTest {

namespace {

// Stamps the answer with the current time. A null DataP gives an answer without data, which
// differs from attaching an empty segment.
TQmfRef<CTriPdu> General(uint32_t Result, const QmTest::Bytes* DataP)
{
    TQmfRef<CTriPdu> PduP(new CDpiPdu_RspGeneral(Result, DummyArg{}, Tri_CurrentTime()));
    if (DataP) PduP->Attach(QmTest::Segment(*DataP), false);
    return PduP;
}

// The operations whose rows the store keeps, and the reads that give them back.
enum : uint32_t
{
    // The Get values double as keys of the store: a put or add is filed under the read that
    // returns it.
    GetAccountID = 1,
    PutAccountID = 2,
    AddAccountID = 4,
    GetDeviceID = 19,
    PutDeviceID = 20,
    AddDeviceID = 22,
};

} // namespace

AnswerFn AnswerGeneral(uint32_t Result)
{
    return
        [Result](CQmfPool*, CTriPdu&, CTriRspTx* RspP) { RspP->Respond(General(Result, nullptr)); };
}

// The closure owns a copy of the bytes, so the caller's buffer may be gone when a request arrives.
AnswerFn AnswerRows(const QmTest::Bytes& Data)
{
    return [Data](CQmfPool*, CTriPdu&, CTriRspTx* RspP) { RspP->Respond(General(0, &Data)); };
}

// The function refers to this store, which must outlive it. An AddDeviceID request is saved under
// 19 and answered 0; a later GetDeviceID finds those bytes.
AnswerFn CRowStore::Answer()
{
    return [this](CQmfPool*, CTriPdu& Request, CTriRspTx* RspP) {
        // Held until the response is given, because Found points into the map.
        std::lock_guard<std::mutex> Guard(m_Lock);
        const uint32_t ID = Request.PduID();
        if (ID == PutAccountID || ID == AddAccountID)
            m_Rows[GetAccountID] = QmTest::BytesOf(Request.OdaP());
        if (ID == PutDeviceID || ID == AddDeviceID)
            m_Rows[GetDeviceID] = QmTest::BytesOf(Request.OdaP());
        const auto Found = m_Rows.find(ID);
        if (ID != GetAccountID && ID != GetDeviceID)
            RspP->Respond(General(0, nullptr));
        else if (Found == m_Rows.end())
            RspP->Respond(General(QmfRc::RowNotFound, nullptr));
        else
            RspP->Respond(General(0, &Found->second));
    };
}

} // namespace DpiFacadeTest
