// The encoding scratch pad: the task's work area, or a per-thread buffer off the task thread.
#include "zerer2/TriScratch.h"

#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <memory>

TriScratchPad TriScratch()
{
    CTriTask* TaskP = Tri_TaskP();
    if (TaskP && TaskP->InMyThread()) return {TaskP->WorkP(), CTriTask::WorkSize()};
    thread_local std::unique_ptr<uint8_t[]> OwnP;
    if (!OwnP) OwnP.reset(new uint8_t[CTriTask::WorkSize()]);
    return {OwnP.get(), CTriTask::WorkSize()};
}
