// QmStringList: the strings of a native string list, one after another.
#include "Tavrin/QmStringList.h"

#include "Qmf/CQmfStringList.h"
#include "facade/CfgFacade.h"
#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

QmStringList::QmStringList(CQmfStringList* stringList)
{
    RequireArg(stringList, "stringList");
    m_List.Reset(stringList);
    // A list that does not decode whole offers the strings it holds.
    stringList->Decode();
}

QmStringList::~QmStringList()
{
    Dispose();
}

void QmStringList::Dispose()
{
    m_List.Dispose();
}

CQmfStringList& QmStringList::Live()
{
    if (m_List.Disposed()) CfgThrowDisposed("QmStringList");
    return *m_List.Get();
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
