// The list of live pools under one mutex (pools are made at start-up and per client, never per
// request), and the snapshot of their status blocks taken under it.
#include "qmf/QmfPoolRegistry.h"

#include "Qmf/QmfPoolStats.h"

#include <algorithm>
#include <mutex>

namespace {

// Attempts at a consistent copy of a pool's counters before they are read one by one.
constexpr uint32_t SnapshotSpins = 1000;

struct PoolRegistry
{
    std::mutex Mutex;
    std::vector<CQmfPool*> Pools;
};

// Never destroyed, so that pools that outlive the static objects can still leave it.
PoolRegistry& Registry()
{
    static PoolRegistry* RegistryP = new PoolRegistry;
    return *RegistryP;
}

QmfPoolStats StatsOf(const CQmfPool& Pool)
{
    const CQmfPool::Status& S = *Pool.StatusP();
    QmfPoolStats Out;
    Out.Name = S.Name;
    Out.Type = S.Type;
    Out.TotalSpace = S.Read(&S.TotalSpace);
    Out.MaxChunk = S.Read(&S.MaxChunk);
    Out.Overhead = S.Read(&S.Overhead);
    Out.Consistent = S.Get(&Out.Data, SnapshotSpins);
    if (!Out.Consistent) {
        Out.Data.Free = S.Read(&S.Data.Free);
        Out.Data.Unavail = S.Read(&S.Data.Unavail);
        Out.Data.Used = S.Read(&S.Data.Used);
        Out.Data.Collisions = S.Read(&S.Data.Collisions);
        Out.Data.Mallocs = __atomic_load_n(&S.Data.Mallocs, __ATOMIC_RELAXED);
        Out.Data.MallocFails = __atomic_load_n(&S.Data.MallocFails, __ATOMIC_RELAXED);
        Out.Data.Frees = __atomic_load_n(&S.Data.Frees, __ATOMIC_RELAXED);
    }
    return Out;
}

} // namespace

void QmfPoolRegister(CQmfPool* PoolP)
{
    PoolRegistry& R = Registry();
    std::lock_guard<std::mutex> Lock(R.Mutex);
    R.Pools.push_back(PoolP);
}

void QmfPoolUnregister(CQmfPool* PoolP)
{
    PoolRegistry& R = Registry();
    std::lock_guard<std::mutex> Lock(R.Mutex);
    R.Pools.erase(std::remove(R.Pools.begin(), R.Pools.end(), PoolP), R.Pools.end());
}

// A pool leaves the list in its base destructor, before its status block goes, so every pool
// read here is still whole.
std::vector<QmfPoolStats> QmfPoolSnapshot()
{
    PoolRegistry& R = Registry();
    std::lock_guard<std::mutex> Lock(R.Mutex);
    std::vector<QmfPoolStats> Out;
    Out.reserve(R.Pools.size());
    for (const CQmfPool* PoolP : R.Pools)
        Out.push_back(StatsOf(*PoolP));
    return Out;
}
