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
    static void* Carve(CQmfPool* PoolP, CQmfCfgSlab** OpenPP, size_t Size)
    {
        const uint32_t Need = Prefix + static_cast<uint32_t>((Size + 7) & ~size_t{7});
        CQmfCfgSlab* SlabP = *OpenPP;
        if (!SlabP || SlabP->m_Used + Need > SlabP->m_Size) SlabP = Open(PoolP, OpenPP, Need);
        auto* AtP = reinterpret_cast<uint8_t*>(SlabP) + SlabP->m_Used;
        SlabP->m_Used += Need;
        ++SlabP->m_Cut;
        *reinterpret_cast<CQmfCfgSlab**>(AtP) = SlabP;
        return AtP + Prefix;
    }
    // Deletes the element memory at ElemP.
    static void Release(void* ElemP);
    // Stops cutting from *OpenPP.
    static void Close(CQmfCfgSlab** OpenPP);

private:
    // The slab pointer in front of each element, keeping 8-byte alignment.
    static constexpr uint32_t Prefix = 8;

    // A new slab with room for Need bytes, in place of the full one.
    static CQmfCfgSlab* Open(CQmfPool* PoolP, CQmfCfgSlab** OpenPP, uint32_t Need);
    void Drop();

    // Open: a bias less the elements deleted; closed: the elements not yet deleted.
    uint32_t m_Live;
    // Elements cut so far; touched only by the thread that cuts.
    uint32_t m_Cut;
    uint32_t m_Used;
    uint32_t m_Size;
};
