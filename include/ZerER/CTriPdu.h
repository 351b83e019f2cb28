// The abstract PDU that the transport moves: identity, sizes, tags, attached out-of-line data and
// the text of its log line.
#pragma once

#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

class CTriLogBase;

// The buffer behind EncDataP() has at least TriEnvReserve writable bytes in front of the body,
// where the transport writes the envelope, and the body can be read up to EncSize() rounded up
// to a multiple of 4, so that envelope, body and padding leave in one block.
constexpr uint32_t TriEnvReserve = 28;

class CTriPdu : public virtual CQmfVRefObj
{
public:
    // The PDU type carried in bits 7-6 of PduInfo. PduTrash is used by the trash PDU only.
    enum PduTypeValue : uint8_t
    {
        PduRequest = 0,
        PduResponse = 1,
        PduEvent = 2,
        PduTrash = 3,
    };

    static constexpr uint32_t NoSerN = 0xFFFFFFFF;
    static constexpr uint32_t LogTextSize = 256;

    CTriPdu(uint32_t PduID, uint8_t Type, bool UseLog);
    CTriPdu(const CTriPdu&) = delete;
    CTriPdu& operator=(const CTriPdu&) = delete;

    // Brings the body to wire order; may use the scratch pad. False is a programming error.
    virtual bool Encode(void* SPadP, uint32_t SPadLen) = 0;
    // Brings a received body to host order; false for a malformed body.
    virtual bool Decode(void* SPadP, uint32_t SPadLen) = 0;
    virtual uint8_t* EncDataP() = 0;

    void Attach(TQmfRef<CTriOda> OdaP, bool Trunc);
    CTriOda* OdaP() const { return m_OdaP; }

    bool OdaTrunc() const { return m_OdaTrunc; }
    // An incoming body longer than the PDU's buffer is accepted and the excess dropped.
    bool PduTrunc() const { return m_PduTrunc; }
    void PduTrunc(bool Trunc) { m_PduTrunc = Trunc; }
    // The PDU may go out in a short envelope (no source tag) when its source tag is 0.
    bool AllowNS() const { return m_AllowNS; }
    void AllowNS(bool Allow) { m_AllowNS = Allow; }
    // The body length a peer announced differs from the class's body length.
    bool BadSize() const { return m_BadSize; }
    void BadSize(bool Bad) { m_BadSize = Bad; }

    uint8_t PduInfo() const { return m_PduInfo; }
    void PduInfo(uint8_t Info) { m_PduInfo = Info; }
    uint8_t PduType() const { return static_cast<uint8_t>(m_PduInfo >> 6); }
    // "Req", "Rsp", "Evt" or "???".
    const char* PduTypeNameP() const;

    uint32_t Deadline() const { return m_Deadline; }
    void Deadline(uint32_t Ts) { m_Deadline = Ts; }
    uint32_t EncSize() const { return m_EncSize; }
    void EncSize(uint32_t Size) { m_EncSize = Size; }
    uint32_t SerN() const { return m_SerN; }
    void SerN(uint32_t SerN) { m_SerN = SerN; }
    uint32_t PduID() const { return m_PduID; }
    uint32_t SrcTag() const { return m_SrcTag; }
    void SrcTag(uint32_t Tag) { m_SrcTag = Tag; }
    uint32_t DstTag() const { return m_DstTag; }
    void DstTag(uint32_t Tag) { m_DstTag = Tag; }

    bool UseLog() const { return m_UseLog; }
    void UseLog(bool Use) { m_UseLog = Use; }
    const char* LogTextP() const { return m_LogText; }
    // Formats the log text (at most LogTextSize - 1 characters) when logging is on.
    void LogMsg(const char* FmtP, ...) __attribute__((format(printf, 2, 3)));
    // Write the log text at level 'i' as an outbound or inbound line; nothing when logging is
    // off, the text is empty or there is no log.
    void LogOb(CTriLogBase* LogP) const;
    void LogIb(CTriLogBase* LogP) const;

private:
    // The formats take the type name, the serial number (numbered form only) and the text.
    void LogLine(CTriLogBase* LogP, const char* NumberedP, const char* UnnumberedP) const;

    TQmfRef<CTriOda> m_OdaP;
    bool m_OdaTrunc = false;
    bool m_PduTrunc = false;
    bool m_AllowNS = false;
    bool m_BadSize = false;
    uint8_t m_PduInfo;
    uint32_t m_Deadline = 0;
    uint32_t m_EncSize = 0;
    uint32_t m_SerN = NoSerN;
    uint32_t m_PduID;
    uint32_t m_SrcTag = 0;
    uint32_t m_DstTag = 0;
    char m_LogText[LogTextSize] = {};
    bool m_UseLog;
};
