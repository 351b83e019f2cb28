// The address types of messages, numbered as the messaging interface numbers them, with their
// names.
#pragma once

#include <cstdint>

// X(Name, Value); the name is the member's.
#define QMF_ADDRESS_TYPES(X)                                                                       \
    X(Email, 1)                                                                                    \
    X(Pager, 2)                                                                                    \
    X(WCTP, 3)                                                                                     \
    X(IM, 4)                                                                                       \
    X(Fax, 5)                                                                                      \
    X(Phone, 6)                                                                                    \
    X(SDP, 7)                                                                                      \
    X(MDT, 8)                                                                                      \
    X(TNPP, 9)                                                                                     \
    X(TAP, 10)                                                                                     \
    X(AlarmRelay, 253)                                                                             \
    X(Unknown, 254)                                                                                \
    X(Internal, 255)

// Pastes a table row's name onto the prefix, so X(Fax, 5) becomes QmfAddr_Fax = 5 with its comma.
// The comma must be here because the table rows carry no separator.
#define QMF_ADDRESS_TYPE_MEMBER(Name, Value) QmfAddr_##Name = Value,
// The fixed 32-bit underlying type lets a variable hold numbers outside the table, such as 11 to
// 252. Zero is no member either: a zeroed variable is not QmfAddr_Unknown, which is 254. The FLEX
// suite payload address types, 0 to 6, are numbered separately, so a plain cast between the two is
// wrong.
enum QmfAddressType : uint32_t
{
    // Values come from the rows, not their position, so reordering rows renumbers nothing.
    QMF_ADDRESS_TYPES(QMF_ADDRESS_TYPE_MEMBER)
};
#undef QMF_ADDRESS_TYPE_MEMBER

// "Email", "Pager", ... for the values above; "???" for any other.
const char* QmfAddressTypeName(uint32_t Type);
