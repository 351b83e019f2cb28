// The command that carries a transport object to the task's thread to be destroyed there.
#pragma once

#include "Qmf/CQmfCommand.h"

#include <cstdint>

class CTriTask;

// Transport classes (endpoints, connection and multicast handlers, services) have virtual
// destructors; the command deletes the object through it on the task thread. A command the task
// refuses (it no longer runs) goes back to the task, which deletes the object once no event can
// reach it any more.
template <typename T> class TTriDeleteCmd : public CQmfCommand
{
public:
    TTriDeleteCmd(CTriTask* TaskP, T* ObjP) : m_TaskP(TaskP), m_ObjP(ObjP) {}
    void Execute() override
    {
        T* ObjP = m_ObjP;
        m_ObjP = nullptr;
        delete ObjP;
    }
    void Discard(uint32_t Rc) override;

private:
    CTriTask* m_TaskP;
    T* m_ObjP;
};
