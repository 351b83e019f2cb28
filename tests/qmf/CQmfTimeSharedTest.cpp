// Clocks shared through named sections: writer and readers in one process and across a fork,
// late and re-attaching readers, and sections whose contents do not describe a clock.
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/CQmfTime.h"
#include "support/QmfAssertDeath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process id keeps test processes running side by side apart, and the counter does the same
// for the tests within one process. Process 4242 gets qmf-clock-test-4242-1, then -2 and so on.
std::string UniqueName()
{
    static std::atomic<int> Counter{0};
    return "qmf-clock-test-" + std::to_string(getpid()) + "-" + std::to_string(++Counter);
}

// A fixed reference in May 2033 as Unix time, so an expected reading does not depend on when the
// test runs.
const ACE_Time_Value T1(2000000000);

// The reading lies at or after From, and less than Slack later.
testing::AssertionResult Reads(const CQmfTime& Clock, const ACE_Time_Value& From,
                               const ACE_Time_Value& Slack = ACE_Time_Value(5))
{
    // Read once, because the clock keeps running: a second call could report a different time from
    // the one that was judged.
    const ACE_Time_Value Now = Clock.CurrentTime();
    if (Now >= From && Now < From + Slack) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "reads " << Now.sec() << "." << Now.usec() << ", expected from " << From.sec();
}

TEST(CQmfTimeShared, ReaderFollowsTheWriterOfItsSection)
{
    const std::string Name = UniqueName();
    CQmfTime Writer(true, Name.c_str(), 250);
    // The accuracy of 0 given here is not what the reader reports; it shows the writer's 250 once
    // attached.
    CQmfTime Reader(false, Name.c_str(), 0);
    ASSERT_TRUE(Reader.IsAttached());
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    EXPECT_EQ(Reader.CurrentTime(), ACE_Time_Value::zero);

    ASSERT_TRUE(Writer.Set(T1));
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeValid);
    EXPECT_TRUE(Reads(Reader, T1));
    // The offset and the type reach the reader through the section without a new Set, and they do
    // not count as updates: NumUpdates stays at 1.
    Writer.UtcOffset(-3600);
    Writer.GpsType(2);
    EXPECT_EQ(Reader.AccuracyInMsec(), 250u);
    EXPECT_EQ(Reader.UtcOffset(), -3600);
    EXPECT_EQ(Reader.GpsType(), 2u);
    EXPECT_EQ(Reader.NumUpdates(), 1u);

    struct stat Info;
    // Linux shows named shared memory under /dev/shm. The mask strips the file type bits, leaving
    // the permissions, which must give access to the owner alone.
    ASSERT_EQ(stat(("/dev/shm/" + Name).c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

TEST(CQmfTimeShared, ReaderMadeBeforeTheWriterAttachesOnALaterState)
{
    const std::string Name = UniqueName();
    CQmfTime Reader(false, Name.c_str(), 0);
    EXPECT_FALSE(Reader.IsAttached());
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    EXPECT_EQ(Reader.CurrentTime(), ACE_Time_Value::zero);
    EXPECT_EQ(Reader.AccuracyInMsec(), 0u);

    CQmfTime Writer(true, Name.c_str(), 100);
    ASSERT_TRUE(Writer.Set(T1));
    // Attached now, but no update has come since.
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    // It was the State call above that attached the reader. A reader takes a reference time as
    // known only when an update arrives after it has attached, so the time set before that does
    // not count.
    EXPECT_TRUE(Reader.IsAttached());
    // Ten seconds is beyond the range in which corrections are slewed, so the clock jumps the
    // whole way. A step under two seconds would move it by a quarter second at most and fail the
    // check below.
    ASSERT_TRUE(Writer.Set(T1 + ACE_Time_Value(10)));
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeValid);
    EXPECT_TRUE(Reads(Reader, T1 + ACE_Time_Value(10)));
}

TEST(CQmfTimeShared, ReaderMovesToTheSectionOfANewWriter)
{
    const std::string Name = UniqueName();
    // On the heap so that the writer can go while the reader, declared later, lives on.
    auto* FirstP = new CQmfTime(true, Name.c_str(), 100);
    CQmfTime Reader(false, Name.c_str(), 0);
    ASSERT_TRUE(Reader.IsAttached());
    delete FirstP; // the name goes with the section's creator; the reader keeps its mapping

    // Creates a new section under the old name while the reader still maps the old one. The reader
    // has to notice that the name now leads elsewhere.
    CQmfTime Second(true, Name.c_str(), 100);
    ASSERT_TRUE(Second.Set(T1));
    // This call moves the reader to the new section. As with a late reader, the time set before
    // the move does not count, so a second Set is needed.
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    ASSERT_TRUE(Second.Set(T1 + ACE_Time_Value(10)));
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeValid);
    EXPECT_TRUE(Reads(Reader, T1 + ACE_Time_Value(10)));
}

// Parent and child talk over two pipes, one byte per step; a child that fails or dies ends
// the parent's reads with an error instead of a hang.
struct Pipes
{
    // As filled in by pipe(), element 0 is the reading end and element 1 the writing end.
    int ToChild[2];
    int ToParent[2];
};

bool Send(int Fd, char Step)
{
    return write(Fd, &Step, 1) == 1;
}

// False on a wrong byte as well as on end of file, so a step that comes out of order is caught
// too. The call blocks until a byte arrives or the last writing end is closed.
bool Expect(int Fd, char Step)
{
    char Got = 0;
    return read(Fd, &Got, 1) == 1 && Got == Step;
}

// The child's half of the exchange. The result becomes its exit status: 0 for success, otherwise
// the number of the step that failed.
int RunChildWriter(const std::string& Name, const Pipes& P)
{
    CQmfTime Writer(true, Name.c_str(), 100);
    if (!Writer.Set(T1) || !Send(P.ToParent[1], 'a')) return 1;
    if (!Expect(P.ToChild[0], 'b')) return 2;
    if (!Writer.Set(T1 + ACE_Time_Value(5)) || !Send(P.ToParent[1], 'c')) return 3;
    // Waits for the parent before returning, because the return destroys Writer and removes the
    // name while the parent may still need it.
    return Expect(P.ToChild[0], 'd') ? 0 : 4;
}

TEST(CQmfTimeShared, ReaderInAnotherProcessAttachesAndFollows)
{
    const std::string Name = UniqueName();
    // Made before the fork, when no section exists, so the parent has to find one that another
    // process creates later.
    CQmfTime Reader(false, Name.c_str(), 0);
    ASSERT_FALSE(Reader.IsAttached());
    Pipes P;
    ASSERT_EQ(pipe(P.ToChild), 0);
    ASSERT_EQ(pipe(P.ToParent), 0);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    // _exit ends the child without returning into the test runner and without flushing output
    // buffers inherited from the parent, which would print their contents twice.
    if (Child == 0) _exit(RunChildWriter(Name, P));
    close(P.ToChild[0]);
    // The parent must give up its own copy of this end. Otherwise a read would never see end of
    // file after the child has died, and the test would hang.
    close(P.ToParent[1]);

    EXPECT_TRUE(Expect(P.ToParent[0], 'a'));
    // The child has set T1, but this call is the one that attaches, so the state is still unknown.
    // Step 'b' then asks for a second update.
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    EXPECT_TRUE(Reader.IsAttached());
    EXPECT_TRUE(Send(P.ToChild[1], 'b'));
    EXPECT_TRUE(Expect(P.ToParent[0], 'c'));
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeValid);
    EXPECT_TRUE(Reads(Reader, T1 + ACE_Time_Value(5)));
    EXPECT_EQ(Reader.AccuracyInMsec(), 100u);
    EXPECT_TRUE(Send(P.ToChild[1], 'd'));
    close(P.ToChild[1]);
    close(P.ToParent[0]);

    int Status = -1;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    // The exit status has a meaning only if the child ended by exiting and not by a signal, so
    // this is checked first.
    EXPECT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    // The writer is gone and its name with it; the reader still holds the last reference time.
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeValid);
}

TEST(CQmfTimeShared, SectionTooSmallForAClockIsNotUsed)
{
    const std::string Name = UniqueName();
    // Occupies the name with 16 bytes, less than a clock needs. Both kinds of clock must then stay
    // detached rather than read or write past the end.
    TQmfRef<CQmfProcBuf> Foreign = CQmfProcBuf::Create(Name.c_str(), 16);
    ASSERT_TRUE(Foreign != nullptr);
    CQmfTime Reader(false, Name.c_str(), 0);
    EXPECT_FALSE(Reader.IsAttached());
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    CQmfTime Writer(true, Name.c_str(), 0);
    EXPECT_FALSE(Writer.IsAttached());
    // Without a section the writer has nowhere to store the time, so Set reports failure and the
    // state stays unknown.
    EXPECT_FALSE(Writer.Set(T1));
    EXPECT_EQ(Writer.State(), QmfTimeState::TimeUnknown);
}

TEST(CQmfTimeShared, RecordsThatDescribeNoTimeReadAsUnknown)
{
    const std::string Name = UniqueName();
    TQmfRef<CQmfProcBuf> Foreign = CQmfProcBuf::Create(Name.c_str(), sizeof(CQmfTime::GlobalData));
    ASSERT_TRUE(Foreign != nullptr);
    auto* DataP = reinterpret_cast<CQmfTime::GlobalData*>(Foreign->DataP());
    // Set before the reader attaches, so 5 is the count it starts from. The later change to 6
    // looks like an update, which leaves the bad contents as the only reason for an unknown time.
    DataP->UpdateCount = 5;
    CQmfTime Reader(false, Name.c_str(), 0);
    ASSERT_TRUE(Reader.IsAttached());

    DataP->UpdateCount = 6;
    // Selects the record that holds the current time, and 9 selects no usable one.
    DataP->CurrentTime = 9;
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    EXPECT_EQ(Reader.CurrentTime(), ACE_Time_Value::zero);
    DataP->CurrentTime = 1;
    // Now the selected record exists, but 2000000 is no valid microsecond part, which must stay
    // below 1000000.
    DataP->Records[1].Offset = {1000, 2000000};
    EXPECT_EQ(Reader.State(), QmfTimeState::TimeUnknown);
    EXPECT_EQ(Reader.CurrentTime(), ACE_Time_Value::zero);
    // The same record with a proper microsecond part gives a time, so it was the fraction alone
    // that was refused.
    DataP->Records[1].Offset = {1000, 0};
    EXPECT_NE(Reader.CurrentTime(), ACE_Time_Value::zero);
}

TEST(CQmfTimeSharedDeathTest, WriterOperationsOnAReader)
{
    const std::string Name = UniqueName();
    // The operations that change a clock belong to its writer. Calling them on a reader is a
    // programming error that ends the process, unlike a failed Set, which returns false.
    EXPECT_QMF_ASSERT(CQmfTime(false, Name.c_str(), 0).Set(T1), "m_Writer");
    EXPECT_QMF_ASSERT(CQmfTime(false, Name.c_str(), 0).AccuracyInMsec(5), "m_Writer");
}

} // namespace
