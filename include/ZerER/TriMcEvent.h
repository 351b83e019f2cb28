// The event a multicast datagram carries to a client, taken out of the datagram without a
// socket.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriEnvelopes.h"

#include <cstdint>

class CTriEndpoint;

// The decoded event PDU of the Len-byte datagram at DataP, whose head TriPeekMc gave as Env;
// null when the datagram is for another protocol, is not the length its head announces, names
// no event PDU that the client makes, or its body does not fit that PDU or decode. ScratchP is
// the decoder's work area; it may be DataP, since the body is copied out first.
TQmfRef<CTriPdu> TriMcEvent(CTriEndpoint& Client, const TriEnv_M& Env, const uint8_t* DataP,
                            uint32_t Len, uint8_t* ScratchP, uint32_t ScratchSize);
