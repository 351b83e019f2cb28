// Making the PDU object for an incoming system status PDU (see CIfPduFactory for the rules).
#pragma once

#include "Interface/CIfPduFactory.h"
#include "Interface/SsiPdu.h"

class CSsiPduFactory : public CIfPduFactory
{
public:
    explicit CSsiPduFactory(TQmfRef<CQmfPool> PoolP) : CIfPduFactory(SsiPdus(), PoolP) {}
};
