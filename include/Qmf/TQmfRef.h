// The smart reference through which every counted object is held.
#pragma once

// Works for any T with AddRef() and Release(); one pointer wide, null when empty. Not
// synchronised itself: two threads may hold their own references to one object, but must not
// assign to the same TQmfRef concurrently.
template <typename T> class TQmfRef
{
public:
    TQmfRef() = default;
    TQmfRef(T* ObjP) : m_ObjP(ObjP)
    {
        if (m_ObjP) m_ObjP->AddRef();
    }
    TQmfRef(const TQmfRef& Other) : m_ObjP(Other.m_ObjP)
    {
        if (m_ObjP) m_ObjP->AddRef();
    }
    ~TQmfRef()
    {
        if (m_ObjP) m_ObjP->Release();
    }

    // The new reference is taken before the old one is dropped, so an object kept alive only by
    // the old one survives.
    TQmfRef operator=(const TQmfRef& Other)
    {
        if (Other.m_ObjP != m_ObjP) {
            T* NewP = Other.m_ObjP;
            if (NewP) NewP->AddRef();
            if (m_ObjP) m_ObjP->Release();
            m_ObjP = NewP;
        }
        return *this;
    }

    T* operator=(T* ObjP)
    {
        if (ObjP != m_ObjP) {
            if (m_ObjP) m_ObjP->Release();
            m_ObjP = ObjP;
            if (m_ObjP) m_ObjP->AddRef();
        }
        return m_ObjP;
    }

    T* operator->() const { return m_ObjP; }
    T& operator*() const { return *m_ObjP; }
    operator T*() const { return m_ObjP; }
    T* Get() const { return m_ObjP; }

    bool operator==(const T* ObjP) const { return m_ObjP == ObjP; }
    bool operator!=(const T* ObjP) const { return m_ObjP != ObjP; }
    bool operator==(const TQmfRef& Other) const { return m_ObjP == Other.m_ObjP; }
    bool operator!=(const TQmfRef& Other) const { return m_ObjP != Other.m_ObjP; }

private:
    T* m_ObjP = nullptr;
};
