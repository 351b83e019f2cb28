// The provisioning operations: every row of DpiRequests.h, and the transaction of each output.
#include "Interface/CDpiClient.h"

#include "Interface/DpiAnswer.h"
#include "Qmf/QmfPduImages.h"
#include "Qmf/QmfResultCodes.h"

#include <cstring>
#include <new>

namespace {

// Whether the request's text field holds the text (a null text is sent empty).
bool TextFits(const char* TextP)
{
    // The strict comparison leaves room for the terminating zero: were QmfPduShortString 16, a
    // text of 15 characters would pass and one of 16 would not.
    return !TextP || std::strlen(TextP) < QmfPduShortString;
}

} // namespace

// What each argument kind checks before the request is made, and the PDU's fields after the
// identifier.
#define DPI_ARG_CHECK_None
#define DPI_ARG_CHECK_U32(Name)
#define DPI_ARG_CHECK_TwoU32(A, B)
// This return leaves the request method itself, so a text that is too long is refused before any
// PDU is made.
#define DPI_ARG_CHECK_Text(Name)                                                                   \
    if (!TextFits(Name)) return QmfRc::ValueTooLong;
#define DPI_ARG_CHECK_Cltn(T)
#define DPI_ARG_CHECK_Keys

#define DPI_ARG_FIELDS_None , 0u
// Each field list starts with its own comma because it is pasted directly after ID in the NewOut
// call.
#define DPI_ARG_FIELDS_U32(Name) , Name
#define DPI_ARG_FIELDS_TwoU32(A, B) , A, B
#define DPI_ARG_FIELDS_Text(Name) , Name, uint8_t(0)
// The image is built inside the try block of DPI_DEFINE_REQUEST, so a bad_alloc thrown here
// becomes LocalMemAllocationFail.
#define DPI_ARG_FIELDS_Cltn(T) , 0u, Cltn.WireImage(PoolP())
#define DPI_ARG_FIELDS_Keys , 0u

// The output each kind hands to GenXact.
#define DPI_OUT_PASS_None
// The extra argument selects the GenXact overload, and with it how the answer is read.
#define DPI_OUT_PASS_Count , CountP
#define DPI_OUT_PASS_Cltn(T) , OutP

// For a Text argument and a Count output the body becomes the length check, then
// GenXact(NewOut<...>(ID, Name, uint8_t(0)), CountP).
#define DPI_DEFINE_REQUEST(Op, ID, Request, Arg, Out)                                              \
    uint32_t CDpiClient::Op(DPI_PARAMS(Arg, Out))                                                  \
    {                                                                                              \
        DPI_ARG_CHECK_##Arg                                                                        \
        try {                                                                                      \
            return GenXact(NewOut<CDpiPdu_Req##Request>(ID DPI_ARG_FIELDS_##Arg)                   \
                               DPI_OUT_PASS_##Out);                                                \
        } catch (const std::bad_alloc&) {                                                          \
            return TriRc::LocalMemAllocationFail;                                                  \
        }                                                                                          \
    }

uint32_t CDpiClient::Run(TQmfRef<CTriPdu> PduP, TQmfRef<CTriPdu>* RspPP)
{
    // A null PDU ends here without a transaction. The code returned is nonzero, so DpiAnswer hands
    // it on and never looks at the response, which is still null.
    if (!PduP) return TriRc::LocalMemAllocationFail;
    return Xact(PduP, PduP->PduID(), RspPP);
}

uint32_t CDpiClient::GenXact(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Run(PduP, &RspP);
    return DpiAnswer(XactResult, RspP);
}

// *CountP is written only when a general answer arrives; on any error it keeps the caller's value.
uint32_t CDpiClient::GenXact(TQmfRef<CTriPdu> PduP, uint32_t* CountP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Run(PduP, &RspP);
    return DpiAnswer(XactResult, RspP, CountP);
}

// Defined in this source file, so the requests expanded below can instantiate it but other source
// files cannot.
template <typename T>
uint32_t CDpiClient::GenXact(TQmfRef<CTriPdu> PduP, TQmfRef<TDpiCltn<T>>* OutP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Run(PduP, &RspP);
    return DpiAnswer(XactResult, RspP, PoolP(), OutP);
}

DPI_REQUESTS(DPI_DEFINE_REQUEST)
