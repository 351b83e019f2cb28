// A native client in a fuzz target: never connected, so its connection notifications do
// nothing; the target adds what it does with the server's traffic.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

template <typename ClientT> class TFuzzClient : public ClientT
{
public:
    using ClientT::ClientT;

    void Notify_Connect() override {}
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}
};
