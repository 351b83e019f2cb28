// The process-wide list of live pools, which the pool base joins and leaves (not installed).
#pragma once

class CQmfPool;

void QmfPoolRegister(CQmfPool* PoolP);
void QmfPoolUnregister(CQmfPool* PoolP);
