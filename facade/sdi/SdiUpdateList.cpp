// The public wrappers of native update and log message lists.
#include "Tavrin/SdiUpdateList.h"

#include "Interface/CSdiLogMsgList.h"
#include "Interface/CSdiUpdateList.h"
#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

// Wraps two native lists, one of updates and one of log messages, for callers that walk them item
// by item. Each call reaches the native list through Live(), which gives the holder the wrapper's
// class name. A step builds a new facade object from the native item, and the other calls pass
// straight through.
SdiUpdateList::SdiUpdateList(CSdiUpdateList* updateList)
{
    // Check and decode come before Reset, so a failure in either leaves m_List without the list.
    RequireArg(updateList, "updateList").Decode();
    m_List.Reset(updateList);
}

SdiUpdateList::~SdiUpdateList()
{
    Dispose();
}

void SdiUpdateList::Dispose()
{
    m_List.Dispose();
}

DisposableRef<CSdiUpdateList>::Use SdiUpdateList::Live()
{
    return m_List.Live("Tavrin.QuillmorDotNet.SdiUpdateList");
}

std::unique_ptr<SdiUpdate> SdiUpdateList::NextUpdate()
{
    const CSdiUpdate* UpdateP = Live()->NextUpdateP();
    // Null from the native list becomes an empty pointer, so a caller can loop until it gets null.
    return UpdateP ? std::make_unique<SdiUpdate>(*UpdateP) : nullptr;
}

void SdiUpdateList::Rewind()
{
    Live()->Rewind();
}

int64_t SdiUpdateList::FieldCount()
{
    return int64_t{Live()->FieldCount()};
}

int64_t SdiUpdateList::SequenceNumber()
{
    return int64_t{Live()->SequenceNumber()};
}

SdiLogMsgList::SdiLogMsgList(CSdiLogMsgList* updateList)
{
    RequireArg(updateList, "updateList").Decode();
    m_List.Reset(updateList);
}

SdiLogMsgList::~SdiLogMsgList()
{
    Dispose();
}

void SdiLogMsgList::Dispose()
{
    m_List.Dispose();
}

DisposableRef<CSdiLogMsgList>::Use SdiLogMsgList::Live()
{
    return m_List.Live("Tavrin.QuillmorDotNet.SdiLogMsgList");
}

std::unique_ptr<SdiLogMsg> SdiLogMsgList::NextLogMsg()
{
    const CSdiLogMsg* MsgP = Live()->NextP();
    return MsgP ? std::make_unique<SdiLogMsg>(*MsgP) : nullptr;
}

void SdiLogMsgList::Rewind()
{
    Live()->Rewind();
}

} // namespace Tavrin::QuillmorDotNet
