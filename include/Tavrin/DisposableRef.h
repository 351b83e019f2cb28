// DisposableRef and DisposableBox: the counted native reference, or the owned object, that a
// public wrapper holds until it is disposed.
#pragma once

#include "Qmf/TQmfRef.h"
#include "Tavrin/PlatformExceptions.h"

#include <memory>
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
    // The object; ObjectDisposedException naming FullNameP once disposed.
    T& Live(const char* FullNameP) const
    {
        if (m_Disposed) throw ObjectDisposedException(FullNameP);
        return *m_ObjP.Get();
    }

private:
    TQmfRef<T> m_ObjP;
    bool m_Disposed = false;
    std::mutex m_Lock;
};

// T may be incomplete where the wrapper is declared: it must be complete where the wrapper's
// constructor and destructor are defined.
template <typename T> class DisposableBox
{
public:
    DisposableBox() = default;
    DisposableBox(const DisposableBox&) = delete;
    DisposableBox& operator=(const DisposableBox&) = delete;

    void Reset(std::unique_ptr<T> ObjP) { m_ObjP = std::move(ObjP); }
    // Destroys the object under the lock, once; later calls do nothing.
    void Dispose()
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_ObjP.reset();
    }
    // The object; null once disposed.
    T* Get() const { return m_ObjP.get(); }
    // The object; ObjectDisposedException naming FullNameP once disposed.
    T& Live(const char* FullNameP) const
    {
        if (!m_ObjP) throw ObjectDisposedException(FullNameP);
        return *m_ObjP;
    }

private:
    std::unique_ptr<T> m_ObjP;
    std::mutex m_Lock;
};

} // namespace Tavrin::QuillmorDotNet
