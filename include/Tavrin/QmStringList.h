// QmStringList: the public class over a list of strings returned by a server.
#pragma once

#include "Tavrin/DisposableRef.h"

#include <optional>
#include <string>

class CQmfStringList;

namespace Tavrin::QuillmorDotNet {

class QmStringList
{
public:
    // Wraps a native list (used by the library), taking a reference on it.
    explicit QmStringList(CQmfStringList* stringList);
    ~QmStringList();
    QmStringList(const QmStringList&) = delete;
    QmStringList& operator=(const QmStringList&) = delete;

    // The next string; empty at the end until Rewind().
    std::optional<std::string> NextString();
    void Rewind();
    void Dispose();

private:
    CQmfStringList& Live();

    DisposableRef<CQmfStringList> m_List;
};

} // namespace Tavrin::QuillmorDotNet
