// CQmfCfgElement: the holder count that keeps the file alive, and orphaning.
#include "Qmf/CQmfCfgElement.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/QmfAtomic.h"
#include "qmf/CQmfCfgSlab.h"

void* CQmfCfgElement::operator new(size_t Size, CQmfCfgFile* FileP)
{
    return CQmfCfgSlab::Carve(FileP->Pool(), &FileP->m_SlabP, Size);
}

void CQmfCfgElement::operator delete(void* ElemP) noexcept
{
    CQmfCfgSlab::Release(ElemP);
}

void CQmfCfgElement::operator delete(void* ElemP, CQmfCfgFile*) noexcept
{
    CQmfCfgSlab::Release(ElemP);
}

const char* CQmfCfgElement::NameP() const
{
    return m_NdxName.Name ? m_NdxName.Name->TextP() : nullptr;
}

void CQmfCfgElement::AddRef() const
{
    if (QmfAtomicAdd(&m_RefCount, 1) == 0 && m_CfgFileP) m_CfgFileP->AddRef();
}

void CQmfCfgElement::Release() const
{
    if (QmfAtomicDec(&m_RefCount)) return;
    auto* SelfP = const_cast<CQmfCfgElement*>(this);
    CQmfCfgFile* FileP = m_CfgFileP;
    if (!FileP) {
        delete SelfP;
        return;
    }
    // A node taken out of the tree and let go by its last holder goes with everything below it.
    if (!m_ParentP && FileP->Root() != this) SelfP->Orphan();
    FileP->Release();
}

void CQmfCfgElement::Orphan()
{
    OrphanSelf();
}

void CQmfCfgElement::OrphanSelf()
{
    CQmfCfgFile* FileP = m_CfgFileP;
    if (!FileP) return;
    m_CfgFileP = nullptr;
    m_ParentP = nullptr;
    if (RefCount() == 0) {
        delete this;
        return;
    }
    // The reference the first holder took; releasing it may end the file, which no longer
    // reaches this element.
    FileP->Release();
}
