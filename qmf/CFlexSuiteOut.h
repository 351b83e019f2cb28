// The output of the FLEX suite parsers: the decoded message header at the start of the caller's
// buffer, then address nodes, texts and contents one after another. Without a buffer it only
// counts, so that a parser walked once measures exactly what it writes when walked again.
#pragma once

#include "Qmf/FlexSuiteCodec.h"

#include <cstddef>
#include <cstdint>

class CFlexSuiteOut
{
public:
    // Writes the header with Kind, ContentType and no addresses or content; full at once when
    // the buffer cannot hold it. A null BaseP measures.
    CFlexSuiteOut(void* BaseP, size_t Size, uint32_t Kind, uint32_t ContentType);
    CFlexSuiteOut(const CFlexSuiteOut&) = delete;
    CFlexSuiteOut& operator=(const CFlexSuiteOut&) = delete;

    // Appends an address of Type to the "to" list; it stays open until it gets its text.
    void OpenAddress(uint32_t Type);
    bool AddressOpen() const { return m_Open; }
    // Room for Len characters and a NUL as the open address's text, which closes it; the NUL is
    // written. Null when measuring or full.
    char* AddressText(size_t Len);

    // Room for Len content bytes and a NUL, which becomes the message's content; the NUL is
    // written. Null when measuring or full.
    uint8_t* Content(size_t Len);
    void ContentType(uint32_t Type);

    // Some piece did not fit: the parser ends with BufferTooSmall.
    bool Full() const { return m_Full; }
    // Bytes laid out so far (counted even when measuring).
    size_t Used() const { return m_Used; }

private:
    // Len bytes at the next offset aligned to Align; null when measuring or when they do not fit.
    void* Take(size_t Len, size_t Align);

    uint8_t* m_BaseP;
    size_t m_Size;
    size_t m_Used = 0;
    bool m_Full = false;
    bool m_Open = false;
    _FlxSuiteDecodedMsg_* m_MsgP = nullptr;
    _AddressType_* m_LastP = nullptr; // the open address, or the last one closed
};

using FlexSuiteWalk = FlexSuiteStatus (*)(const uint8_t* InP, size_t Len, CFlexSuiteOut& Out);

// Decodes a payload of Kind, whose first byte is checked here, by walking it into OutBufP.
FlexSuiteStatus FlexSuiteDecode(uint32_t Kind, uint32_t ContentType, FlexSuiteWalk Walk,
                                const uint8_t* InP, size_t Len, void* OutBufP, size_t OutBufLen);
// The bytes that decode lays out; 0 when the first byte is not Kind.
size_t FlexSuiteMeasure(uint32_t Kind, uint32_t ContentType, FlexSuiteWalk Walk, const uint8_t* InP,
                        size_t Len);
