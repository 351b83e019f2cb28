// ACE's own log output while the transport runs: into the transport's log, at its level, without
// the source location that some messages start with, and never to standard error.
#include "zerer2/TriAceLog.h"
#include "support/TransportFixture.h"

#include <gtest/gtest.h>

#include <ace/Log_Msg.h>

using namespace QmTest;

namespace {

class TriAceLog : public TransportTest
{
};

TEST_F(TriAceLog, LinesGoToTheTransportLogWithoutSourceLocation)
{
    testing::internal::CaptureStderr();
    // In an ACE format, %N and %l expand to the source file's name and the line number, so this
    // message starts with this test's own path. The expected line shows that prefix gone and "e "
    // put in front by the log for the error level.
    ACE_ERROR((LM_ERROR, ACE_TEXT("%N:%l: Invalid incoming PDU: 0x%x\n"), 0x1234));
    ACE_ERROR((LM_WARNING, ACE_TEXT("plain warning\n")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<std::string> Lines = m_LogP->Lines();
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "e Invalid incoming PDU: 0x1234"), Lines.end())
        << ::testing::PrintToString(Lines);
    EXPECT_TRUE(m_LogP->Has("plain warning"));
    EXPECT_FALSE(m_LogP->Has(".cpp:"));
}

TEST(TriAceLogLine, CutsLineEndsAndALeadingSourceLocationOnly)
{
    struct Case
    {
        const char* In;
        const char* Out;
    };
    // "x.h:7:no blank" loses its location although no blank follows it. A path containing a blank,
    // or a letter where the line number belongs, does not count as a location, so such text passes
    // unchanged.
    for (const Case& C : {Case{"/src/a/CmiPduTable.cpp:18: Invalid PduID\n", "Invalid PduID"},
                          Case{"x.h:7:no blank\r\n", "no blank"},
                          Case{"ZerER: thread priority refused", "ZerER: thread priority refused"},
                          Case{"a b.cpp:1: text", "a b.cpp:1: text"},
                          Case{"file.cpp:x: text", "file.cpp:x: text"}, Case{"", ""}}) {
        char Out[64];
        TriAceLogLine(C.In, Out, sizeof Out);
        EXPECT_STREQ(Out, C.Out) << C.In;
    }
    // Four bytes hold three characters and the terminating zero, so "abcdef" is cut to "abc".
    char Small[4];
    TriAceLogLine("abcdef", Small, sizeof Small);
    EXPECT_STREQ(Small, "abc");
}

} // namespace
