// Decoding of FLEX suite payloads (UAR and BMO) into one caller-supplied buffer: a decoded
// message header followed by everything it points to.
#pragma once

#include "Qmf/FlexSuiteTables.h"

#include <cstddef>
#include <cstdint>

enum FlexSuiteStatus : uint32_t
{
    FlexSuite_Success = 0,
    FlexSuite_UnknownEncoding = 1, // not a payload of the kind asked for, or of no known kind
    FlexSuite_BufferTooSmall = 3,  // the output buffer cannot hold the decoded message
    FlexSuite_ParseError = 4,      // empty input, or a field that runs past the end
    FlexSuite_NotSupported = 5,    // no encoder for that kind
    FlexSuite_Encrypted = 6,       // an SPL payload: decrypt it first
};

// One address of a decoded message: a node of a singly linked list. Text is never null: an
// address whose text the payload does not give has the empty string.
struct _AddressType_
{
    _AddressType_* NextP;
    uint32_t AddrType; // `_FlxSuiteAddressType_`, 0 to 6
    char* TextP;
};

// The head of the output buffer. The pointers point behind it into the same buffer.
struct _FlxSuiteDecodedMsg_
{
    uint32_t Kind; // FlexSuite_UAR or FlexSuite_BMO
    _AddressType_* ToAddrP;
    _AddressType_* FromAddrP; // empty: neither payload kind carries "from" addresses
    uint32_t ContentType;     // `_ContentFormatTypes_`
    uint8_t* ContentP;        // null without content; otherwise followed by a NUL
    uint32_t ContentLen;
};

// The output buffers below must be aligned for the header (memory from malloc or new is); one
// that is not is refused as too small.

// The bytes ParseUAR and ParseBMO lay out for the payload, exactly: the header, each address
// node with its text and NUL (nodes aligned for their pointers), each content with its NUL.
// 0 when the first byte is not the kind's.
size_t GetReqUARBufSize(const uint8_t* InBufP, size_t InBufLen);
size_t GetReqBMOBufSize(const uint8_t* InBufP, size_t InBufLen);

// The output size to give DecodeFlexSuiteMsg: 0 for no input; for UAR and BMO the size their
// parser lays out, but more than both the header and the input, as DecodeFlexSuiteMsg asks;
// 6 for SPL and 2 for other kinds, which decode to a status alone.
size_t GetRequiredBufSize(const uint8_t* InBufP, size_t InBufLen);

// Decodes either kind by its first byte: ParseError for no input, Encrypted for SPL,
// UnknownEncoding for other kinds; BufferTooSmall unless the output is larger than both the
// header and the input; otherwise the parser's status.
FlexSuiteStatus DecodeFlexSuiteMsg(const uint8_t* InBufP, size_t InBufLen, void* OutBufP,
                                   size_t OutBufLen);

// A UAR payload: tagged fields, each tag and length an expandable integer. Fields that do not
// fit are skipped, but a text address (tag 17) or an integer that runs past the end is a
// ParseError. BufferTooSmall when the output cannot hold what the payload decodes to.
FlexSuiteStatus ParseUAR(const uint8_t* InBufP, size_t InBufLen, void* OutBufP, size_t OutBufLen);

// A BMO payload: addresses (0x1A, scheme letter, text up to a separator), then content typed by
// its marker and length, or the rest of the payload as plain text. Typed content that runs past
// the end is a ParseError.
FlexSuiteStatus ParseBMO(const uint8_t* InBufP, size_t InBufLen, void* OutBufP, size_t OutBufLen);

// No payload kind is encoded: NotSupported, or Encrypted for an SPL message; nothing is
// written.
FlexSuiteStatus EncodeFlexSuiteMsg(const _FlxSuiteDecodedMsg_* MsgP, void* OutBufP,
                                   size_t OutBufLen);
