// CQmfCfgSlab: a block of the file's pool out of which nodes and values are cut one after
// another; it goes back to the pool when its last element is deleted and no more are being cut.
#pragma once

#include <cstddef>
#include <cstdint>

class CQmfPool;

class CQmfCfgSlab
{
public:
    // Size bytes for the element, behind a word naming its slab. Makes a new slab (and lets the
    // full one go) when *OpenPP has no room; std::bad_alloc when the pool refuses.
    static void* Carve(CQmfPool* PoolP, CQmfCfgSlab** OpenPP, size_t Size);
    // Deletes the element memory at ElemP.
    static void Release(void* ElemP);
    // Stops cutting from *OpenPP.
    static void Close(CQmfCfgSlab** OpenPP);

private:
    void Drop();

    uint32_t m_Live; // elements not yet deleted, plus one while elements are cut from it
    uint32_t m_Used;
    uint32_t m_Size;
};
