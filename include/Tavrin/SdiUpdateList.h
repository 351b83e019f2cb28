// SdiUpdateList and SdiLogMsgList: the public wrappers of a native update or log message list,
// handing out its elements one after another. No operation of the library hands such a list to
// callers; they exist for programs that hold native lists.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/SdiLogMsg.h"
#include "Tavrin/SdiUpdate.h"

#include <cstdint>
#include <memory>

class CSdiLogMsgList;
class CSdiUpdateList;

namespace Tavrin::QuillmorDotNet {

// Both decode the native list when they are made; every operation raises
// ObjectDisposedException after Dispose().
class SdiUpdateList
{
public:
    // Takes a reference on the list; null raises ArgumentNullException "updateList cannot be
    // null.".
    explicit SdiUpdateList(CSdiUpdateList* updateList);
    ~SdiUpdateList();
    SdiUpdateList(const SdiUpdateList&) = delete;
    SdiUpdateList& operator=(const SdiUpdateList&) = delete;

    // A new copy of the next update; empty at the end until Rewind().
    std::unique_ptr<SdiUpdate> NextUpdate();
    void Rewind();
    int64_t FieldCount();
    // The value of the PDU that carried the list.
    int64_t SequenceNumber();
    void Dispose();

private:
    DisposableRef<CSdiUpdateList>::Use Live();

    DisposableRef<CSdiUpdateList> m_List;
};

class SdiLogMsgList
{
public:
    // Takes a reference on the list; null raises ArgumentNullException "updateList cannot be
    // null.", the text of both lists.
    explicit SdiLogMsgList(CSdiLogMsgList* updateList);
    ~SdiLogMsgList();
    SdiLogMsgList(const SdiLogMsgList&) = delete;
    SdiLogMsgList& operator=(const SdiLogMsgList&) = delete;

    // A new copy of the next message; empty at the end until Rewind().
    std::unique_ptr<SdiLogMsg> NextLogMsg();
    void Rewind();
    void Dispose();

private:
    DisposableRef<CSdiLogMsgList>::Use Live();

    DisposableRef<CSdiLogMsgList> m_List;
};

} // namespace Tavrin::QuillmorDotNet
