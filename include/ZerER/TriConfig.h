// The fixed behaviour of one protocol, and the configuration of every interface protocol.
#pragma once

#include <cstdint>

struct TriConfig
{
    // How long a connection attempt may take.
    uint32_t ConnectTimeoutMs;
    // 4 in every configuration; the transport does not read it.
    uint32_t Spare1;
    // How often a broken session is re-established before the client gives up; with 0 it never
    // is, and the transaction wheels keep no retransmission log.
    uint32_t ReconnectAttempts;
    // How long a client waits for the answer to its login.
    uint32_t LoginTimeoutMs;
    // How long a server keeps a broken session for its client to come back.
    uint32_t BreakHoldMs;
    // 2 in every configuration; the transport does not read it.
    uint32_t Spare2;
    // Sent in the login envelopes in this order; logged as "%02x.%02x".
    uint8_t Tag[2];
    uint8_t TagPad[2];
    uint32_t Version;
    // Requests that may be outstanding at once: announced to the peer, and the size of the
    // transaction wheels and their logs.
    uint32_t MaxPending;
    // Short name used in log lines; never null.
    const char* NameP;
};

// The interfaces' protocols, one list: TriConfigs::<Name> each, and TriConfigs::All in this order.
#define TRI_INTERFACE_PROTOCOLS(X) X(Ssi) X(Sqi) X(Sdi) X(Dpi) X(Cmi) X(Bdi)

namespace TriConfigs {
#define TRI_CONFIG_DECL(Name) extern const TriConfig Name;
TRI_INTERFACE_PROTOCOLS(TRI_CONFIG_DECL)
#undef TRI_CONFIG_DECL

#define TRI_CONFIG_ADDRESS(Name) &Name,
inline const TriConfig* const All[] = {TRI_INTERFACE_PROTOCOLS(TRI_CONFIG_ADDRESS)};
#undef TRI_CONFIG_ADDRESS
} // namespace TriConfigs
