// DisposableRef: the counted native reference that a public wrapper holds until it is disposed.
#pragma once

#include "Qmf/TQmfRef.h"

#include <mutex>

namespace Tavrin::QuillmorDotNet {

template <typename T> class DisposableRef
{
public:
    DisposableRef() = default;
    explicit DisposableRef(T* ObjP) : m_ObjP(ObjP) {}
    DisposableRef(const DisposableRef&) = delete;
    DisposableRef& operator=(const DisposableRef&) = delete;

    void Reset(T* ObjP) { m_ObjP = ObjP; }
    // Drops the reference under the lock, once; later calls do nothing.
    void Dispose()
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        if (m_Disposed) return;
        m_Disposed = true;
        m_ObjP = nullptr;
    }
    bool Disposed() const { return m_Disposed; }
    T* Get() const { return m_ObjP.Get(); }

private:
    TQmfRef<T> m_ObjP;
    bool m_Disposed = false;
    std::mutex m_Lock;
};

} // namespace Tavrin::QuillmorDotNet
