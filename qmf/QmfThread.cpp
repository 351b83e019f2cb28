// Thread naming and thread start with a fallback to the default scheduling.
#include "qmf/QmfThread.h"

#include "Qmf/QmfString.h"

#include <ace/Log_Msg.h>

#include <pthread.h>

// Names threads and starts task threads, with a second attempt under inherited scheduling when the
// first activation fails.
void QmfNameThread(const char* NameP)
{
    // Linux rejects a name longer than 15 characters plus the terminator instead of shortening it,
    // hence this copy.
    char Short[16];
    QmfStrNCpy(Short, NameP, sizeof Short);
    pthread_setname_np(pthread_self(), Short);
}

bool QmfActivate(ACE_Task_Base& Task, long Flags, int Count, long Priority, const char* NameP)
{
    if (Task.activate(Flags, Count, 0, Priority) != -1) return true;
    const long SchedFlags = THR_SCHED_FIFO | THR_SCHED_RR | THR_SCHED_DEFAULT | THR_EXPLICIT_SCHED;
    const long Plain = (Flags & ~SchedFlags) | THR_INHERIT_SCHED;
    // The second attempt would repeat the failed one exactly, so failure is reported at once.
    if (Plain == Flags && Priority == ACE_DEFAULT_THREAD_PRIORITY) return false;
    ACE_ERROR((LM_WARNING,
               ACE_TEXT("%s: thread priority %d refused, starting with default scheduling\n"),
               NameP, static_cast<int>(Priority)));
    return Task.activate(Plain, Count, 0, ACE_DEFAULT_THREAD_PRIORITY) != -1;
}
