// QmStringList: the strings of a native string list, one after another.
#include "Tavrin/QmStringList.h"

#include "Qmf/CQmfStringList.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/CfgFacade.h"

namespace Tavrin::QuillmorDotNet {

QmStringList::QmStringList(CQmfStringList* stringList)
{
    if (!stringList) throw ArgumentNullException("stringList", "stringList cannot be null.");
    m_List = stringList;
    // A list that does not decode whole offers the strings it holds.
    m_List->Decode();
}

QmStringList::~QmStringList()
{
    Dispose();
}

void QmStringList::Dispose()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    if (m_Disposed) return;
    m_Disposed = true;
    m_List = nullptr;
}

CQmfStringList& QmStringList::Live()
{
    if (m_Disposed) CfgThrowDisposed("QmStringList");
    return *m_List;
}

std::optional<std::string> QmStringList::NextString()
{
    const char* TextP = Live().NextP();
    if (!TextP) return std::nullopt;
    return std::string(TextP);
}

void QmStringList::Rewind()
{
    Live().Rewind();
}

} // namespace Tavrin::QuillmorDotNet
