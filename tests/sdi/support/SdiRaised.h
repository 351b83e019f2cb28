// A record of what a status display client raised: its connection events and its own as lines,
// waited for with deadlines.
#pragma once

#include "Tavrin/SdiClient.h"
#include "support/CRaisedLines.h"

#include <string>

namespace SdiTest {

// Besides the connection events, "UpdateListEvent 12.3 TypeInt -5" (page, field, type, value),
// "MsgListEvent 5 100 7 -1 -2 text" (file, time stamp, sequence number, time base, level,
// text), "PageCloseEvent 12", "FileCloseEvent 5".
class CSdiRaised : public QmTest::CRaisedLines
{
public:
    explicit CSdiRaised(Tavrin::QuillmorDotNet::SdiClient& Client);
};

// "TypeInt -5", "TypeData 0102", "TypeString text": an update's type and value.
std::string UpdateValue(const Tavrin::QuillmorDotNet::SdiUpdate& Update);

} // namespace SdiTest
