// DisposableRef and DisposableBox: the counted native reference, or the owned object, that a
// public wrapper holds until it is disposed.
#pragma once

#include "Qmf/TQmfRef.h"
#include "Tavrin/PlatformExceptions.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Tavrin::QuillmorDotNet {

template <typename T> class DisposableRef
{
public:
    // The object with the wrapper's lock held until the use ends (one operation), so that a
    // Dispose() on another thread waits for it.
    class Use
    {
    public:
        T* operator->() const { return m_ObjP; }
        T& operator*() const { return *m_ObjP; }

    private:
        friend class DisposableRef;
        Use(std::unique_lock<std::mutex> Guard, T* ObjP) : m_Guard(std::move(Guard)), m_ObjP(ObjP)
        {
        }

        std::unique_lock<std::mutex> m_Guard;
        T* m_ObjP;
    };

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
    // ObjectDisposedException naming FullNameP (such as "Tavrin.QuillmorDotNet.MsgIAliasInfo")
    // once disposed or without an object. Not for a thread that holds a use already.
    Use Live(const char* FullNameP)
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        if (m_Disposed || !m_ObjP) throw ObjectDisposedException(FullNameP);
        return Use(std::move(Guard), m_ObjP.Get());
    }
    bool Disposed() const { return m_Disposed; }
    T* Get() const { return m_ObjP.Get(); }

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
