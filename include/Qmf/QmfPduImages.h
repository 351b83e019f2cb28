// The fixed-layout body images of the generic PDUs. Every image begins with the reserve into
// which the transport writes the envelope, followed by the body fields without padding between
// them; the body on the wire is the image less the reserve.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes in front of every body; the largest envelope needs 28.
constexpr uint32_t QmfPduEnvReserve = 32;
constexpr uint32_t QmfPduShortString = 63;  // at most 62 characters and a NUL
constexpr uint32_t QmfPduLongString = 1023; // at most 1022 characters and a NUL
constexpr uint32_t QmfPduMaxListCount = 32;

// Encode converts the integer fields to wire order in place and Decode back; Decode also
// refuses a string field without a NUL (and the list image a count above 32). 8-bit fields and
// strings are not converted.
#pragma pack(push, 1)

struct QmfPduImage_1Value
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    uint32_t Value;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 4; }
};

struct QmfPduImage_2Value
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    uint32_t Value1;
    uint32_t Value2;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 8; }
};

struct QmfPduImage_32And64
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    uint32_t Value32;
    uint64_t Value64;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 12; }
};

struct QmfPduImage_List
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    uint32_t Count;
    uint32_t Entry[QmfPduMaxListCount];

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 132; }
};

struct QmfPduImage_String
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String[QmfPduShortString];
    uint8_t Flag;

    void Encode() {}
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 64; }
};

struct QmfPduImage_2String
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String1[QmfPduShortString];
    char String2[QmfPduShortString];
    uint8_t Flag;
    uint8_t Reserved;

    void Encode() {}
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 128; }
};

struct QmfPduImage_StringAndValue
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String[QmfPduShortString];
    uint8_t Flag;
    uint32_t Value;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 68; }
};

struct QmfPduImage_StringAnd2Value
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String[QmfPduShortString];
    uint8_t Flag;
    uint32_t Value1;
    uint32_t Value2;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 72; }
};

struct QmfPduImage_LongString
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String[QmfPduLongString];
    uint8_t Flag;

    void Encode() {}
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 1024; }
};

struct QmfPduImage_2LongString
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String1[QmfPduLongString];
    char String2[QmfPduLongString];
    uint8_t Flag;
    uint8_t Reserved;

    void Encode() {}
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 2048; }
};

struct QmfPduImage_LongStringAndValue
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String[QmfPduLongString];
    uint8_t Flag;
    uint32_t Value;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 1028; }
};

struct QmfPduImage_LongStringAnd2Value
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    char String[QmfPduLongString];
    uint8_t Flag;
    uint32_t Value1;
    uint32_t Value2;

    void Encode();
    bool Decode();
    static constexpr uint32_t NetSizeOf() { return 1032; }
};

#pragma pack(pop)

#define QMF_PDU_IMAGE_SIZE(Image)                                                                  \
    static_assert(sizeof(Image) == QmfPduEnvReserve + Image::NetSizeOf(), #Image)
QMF_PDU_IMAGE_SIZE(QmfPduImage_1Value);
QMF_PDU_IMAGE_SIZE(QmfPduImage_2Value);
QMF_PDU_IMAGE_SIZE(QmfPduImage_32And64);
QMF_PDU_IMAGE_SIZE(QmfPduImage_List);
QMF_PDU_IMAGE_SIZE(QmfPduImage_String);
QMF_PDU_IMAGE_SIZE(QmfPduImage_2String);
QMF_PDU_IMAGE_SIZE(QmfPduImage_StringAndValue);
QMF_PDU_IMAGE_SIZE(QmfPduImage_StringAnd2Value);
QMF_PDU_IMAGE_SIZE(QmfPduImage_LongString);
QMF_PDU_IMAGE_SIZE(QmfPduImage_2LongString);
QMF_PDU_IMAGE_SIZE(QmfPduImage_LongStringAndValue);
QMF_PDU_IMAGE_SIZE(QmfPduImage_LongStringAnd2Value);
#undef QMF_PDU_IMAGE_SIZE

#define QMF_PDU_BODY_AT(Image, Field, Off)                                                         \
    static_assert(offsetof(Image, Field) == QmfPduEnvReserve + (Off), #Image "::" #Field)
QMF_PDU_BODY_AT(QmfPduImage_32And64, Value64, 4);
QMF_PDU_BODY_AT(QmfPduImage_List, Entry, 4);
QMF_PDU_BODY_AT(QmfPduImage_String, Flag, 63);
QMF_PDU_BODY_AT(QmfPduImage_2String, String2, 63);
QMF_PDU_BODY_AT(QmfPduImage_2String, Flag, 126);
QMF_PDU_BODY_AT(QmfPduImage_StringAndValue, Value, 64);
QMF_PDU_BODY_AT(QmfPduImage_StringAnd2Value, Value2, 68);
QMF_PDU_BODY_AT(QmfPduImage_LongString, Flag, 1023);
QMF_PDU_BODY_AT(QmfPduImage_2LongString, String2, 1023);
QMF_PDU_BODY_AT(QmfPduImage_2LongString, Flag, 2046);
QMF_PDU_BODY_AT(QmfPduImage_LongStringAndValue, Value, 1024);
QMF_PDU_BODY_AT(QmfPduImage_LongStringAnd2Value, Value2, 1028);
#undef QMF_PDU_BODY_AT
