// One batch of billing records fetched with BdiClient::GetNext, as qmcli bdi fetch and the demo
// show it.
#pragma once

#include "Tavrin/BdiClient.h"

#include <nlohmann/json.hpp>

#include <cstdint>

struct BdiBatch
{
    // The records as JSON (BdiRecordJson).
    nlohmann::json Records = nlohmann::json::array();
    // Whether more records wait, and how many.
    bool Overflow = false;
    int64_t Remaining = 0;
};

// The next batch of at most Max records; raises what GetNext raises.
BdiBatch BdiFetchBatch(Tavrin::QuillmorDotNet::BdiClient& Client, uint32_t Max);
