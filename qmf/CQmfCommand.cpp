// The command base: destroying a command that is still linked into a queue is a fault.
#include "Qmf/CQmfCommand.h"

#include "Qmf/QmfAssert.h"

CQmfCommand::~CQmfCommand()
{
    QMF_ASSERT(m_InQ == false);
}

void CQmfCommand::Discard(uint32_t) {}
