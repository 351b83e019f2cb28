// The arguments of the messaging client's events: MsgIRspTxEventArgs, which holds the answer to
// the server's request, and one class per event with what the request carries.
#pragma once

#include "Tavrin/EventArgs.h"
#include "Tavrin/MsgIDecodedPayload.h"
#include "Tavrin/MsgIEnumerations.h"
#include "Tavrin/MsgIRspTx_General.h"
#include "Tavrin/MsgIValues.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Tavrin::QuillmorDotNet {

// A subscriber answers through Responder(), once; to answer after its handler returned, it keeps
// the arguments (they hold the responder). Arguments released with their responder neither
// answered nor disposed answer TransactionNotSupported (see MsgIRspTx_General).
class MsgIRspTxEventArgs : public EventArgs
{
public:
    // A null responder raises ArgumentNullException for "responder".
    explicit MsgIRspTxEventArgs(std::unique_ptr<MsgIRspTx_General> responder);

    MsgIRspTx_General& Responder() const noexcept { return *m_Responder; }
    // Disposes the responder (the request goes unanswered unless it was answered) and what the
    // arguments own; idempotent.
    virtual void Dispose();

private:
    std::unique_ptr<MsgIRspTx_General> m_Responder;
};

// The arguments of a request about one message.
class MsgIKeyEventArgs : public MsgIRspTxEventArgs
{
public:
    MsgIKeyEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey)
        : MsgIRspTxEventArgs(std::move(responder)), m_MessageKey(messageKey)
    {
    }

    const MsgIMessageKey& MessageKey() const noexcept { return m_MessageKey; }

private:
    MsgIMessageKey m_MessageKey;
};

// 16 bits of data from a device.
class MsgIMiscDataEventArgs : public MsgIKeyEventArgs
{
public:
    MsgIMiscDataEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                          int64_t data)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_Data(data)
    {
    }

    int64_t Data() const noexcept { return m_Data; }

private:
    int64_t m_Data;
};

class MiscDataMsgEventArgs final : public MsgIMiscDataEventArgs
{
public:
    using MsgIMiscDataEventArgs::MsgIMiscDataEventArgs;
};

class MiscDataRspEventArgs final : public MsgIMiscDataEventArgs
{
public:
    using MsgIMiscDataEventArgs::MsgIMiscDataEventArgs;
};

// A long message or response: its payload's bytes.
class MsgILongEventArgs : public MsgIKeyEventArgs
{
public:
    MsgILongEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                      std::vector<uint8_t> payload)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_Payload(std::move(payload))
    {
    }

    const std::vector<uint8_t>& Payload() const noexcept { return m_Payload; }

private:
    std::vector<uint8_t> m_Payload;
};

class LongMsgEventArgs final : public MsgILongEventArgs
{
public:
    using MsgILongEventArgs::MsgILongEventArgs;
};

class LongRspEventArgs final : public MsgILongEventArgs
{
public:
    using MsgILongEventArgs::MsgILongEventArgs;
};

// A long message or response as the server decoded it; disposed with the arguments.
class MsgIDecodedLongEventArgs : public MsgIKeyEventArgs
{
public:
    // A null payload raises ArgumentNullException for "decodedPayload".
    MsgIDecodedLongEventArgs(std::unique_ptr<MsgIRspTx_General> responder,
                             MsgIMessageKey messageKey,
                             std::unique_ptr<MsgIDecodedPayload> decodedPayload);

    MsgIDecodedPayload& DecodedPayload() const noexcept { return *m_DecodedPayload; }
    void Dispose() override;

private:
    std::unique_ptr<MsgIDecodedPayload> m_DecodedPayload;
};

class DecodedLongMsgEventArgs final : public MsgIDecodedLongEventArgs
{
public:
    using MsgIDecodedLongEventArgs::MsgIDecodedLongEventArgs;
};

class DecodedLongRspEventArgs final : public MsgIDecodedLongEventArgs
{
public:
    using MsgIDecodedLongEventArgs::MsgIDecodedLongEventArgs;
};

// A canned message or response.
class MsgICannedEventArgs : public MsgIKeyEventArgs
{
public:
    MsgICannedEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                        MsgICannedMsgInfo msgData)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_MsgData(std::move(msgData))
    {
    }

    const MsgICannedMsgInfo& MsgData() const noexcept { return m_MsgData; }

private:
    MsgICannedMsgInfo m_MsgData;
};

class CanMsgEventArgs final : public MsgICannedEventArgs
{
public:
    using MsgICannedEventArgs::MsgICannedEventArgs;
};

class CanRspEventArgs final : public MsgICannedEventArgs
{
public:
    using MsgICannedEventArgs::MsgICannedEventArgs;
};

// A delivery report: the outcome of the message's delivery, the native code sign-extended.
class MsgDeliveredEventArgs final : public MsgIKeyEventArgs
{
public:
    MsgDeliveredEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                          int64_t result)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_Result(result)
    {
    }

    int64_t Result() const noexcept { return m_Result; }

private:
    int64_t m_Result;
};

// A status report of the message at its device.
class MsgXStatusEventArgs final : public MsgIKeyEventArgs
{
public:
    MsgXStatusEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                        CmiMsgXStatus statusCode)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_StatusCode(statusCode)
    {
    }

    CmiMsgXStatus StatusCode() const noexcept { return m_StatusCode; }

private:
    CmiMsgXStatus m_StatusCode;
};

// A multiple-choice response.
class MCREventArgs final : public MsgIKeyEventArgs
{
public:
    MCREventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                 MsgIMCRInfo msgData)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_MsgData(std::move(msgData))
    {
    }

    const MsgIMCRInfo& MsgData() const noexcept { return m_MsgData; }

private:
    MsgIMCRInfo m_MsgData;
};

// One member's response to a group message; the key is the group message's.
class GrpRspEventArgs final : public MsgIKeyEventArgs
{
public:
    GrpRspEventArgs(std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
                    MsgIGrpRspInfo msgData)
        : MsgIKeyEventArgs(std::move(responder), messageKey), m_MsgData(std::move(msgData))
    {
    }

    const MsgIGrpRspInfo& MsgData() const noexcept { return m_MsgData; }

private:
    MsgIGrpRspInfo m_MsgData;
};

class ServiceLevelEventArgs final : public MsgIRspTxEventArgs
{
public:
    ServiceLevelEventArgs(std::unique_ptr<MsgIRspTx_General> responder,
                          MsgIServiceLevel serviceLevel)
        : MsgIRspTxEventArgs(std::move(responder)), m_ServiceLevel(serviceLevel)
    {
    }

    const MsgIServiceLevel& ServiceLevel() const noexcept { return m_ServiceLevel; }

private:
    MsgIServiceLevel m_ServiceLevel;
};

// The aliases of the device of primary address PAddr changed.
class AliasChngEventArgs final : public MsgIRspTxEventArgs
{
public:
    AliasChngEventArgs(std::unique_ptr<MsgIRspTx_General> responder, int64_t pAddr)
        : MsgIRspTxEventArgs(std::move(responder)), m_PAddr(pAddr)
    {
    }

    int64_t PAddr() const noexcept { return m_PAddr; }

private:
    int64_t m_PAddr;
};

// Item DataIndex of the additional data of the device of primary address PAddr changed.
class AddDataChngEventArgs final : public MsgIRspTxEventArgs
{
public:
    AddDataChngEventArgs(std::unique_ptr<MsgIRspTx_General> responder, int64_t pAddr,
                         int64_t dataIndex)
        : MsgIRspTxEventArgs(std::move(responder)), m_PAddr(pAddr), m_DataIndex(dataIndex)
    {
    }

    int64_t PAddr() const noexcept { return m_PAddr; }
    int64_t DataIndex() const noexcept { return m_DataIndex; }

private:
    int64_t m_PAddr;
    int64_t m_DataIndex;
};

} // namespace Tavrin::QuillmorDotNet
