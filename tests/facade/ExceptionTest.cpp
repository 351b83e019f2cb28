// The public exception classes: codes, messages from the code tables and argument checks.
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/QuillmorException.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

namespace {
using namespace Tavrin::QuillmorDotNet;

TEST(FamilyException, MessageIsTheMemberNameOrTheNumber)
{
    struct Case
    {
        uint32_t Code;
        std::string Message;
    };
    // The last code has no entry in the table, so the message falls back to the number in decimal:
    // 0x41100005 is 1091567621. The entry for 0x41100401 shows that a table text may be a whole
    // sentence rather than a member name.
    for (const Case& C : {Case{0x41100006, "Timeout"}, Case{0x41100208, "BusyConnecting"},
                          Case{0x41100401, "Synchronous transaction made on receiving thread.  "
                                           "Deadlock condition aborted"},
                          Case{0x41100005, "1091567621"}}) {
        // The cast lets a number without an enum member into the exception, as an unexpected code
        // would arrive. FailCode() and Cause() must still give that number back unchanged.
        ZerERException E(static_cast<ZerERErrorCode>(C.Code));
        EXPECT_EQ(E.Message(), C.Message);
        EXPECT_STREQ(E.what(), C.Message.c_str());
        EXPECT_EQ(E.FailCode(), int64_t{C.Code});
        EXPECT_EQ(static_cast<uint32_t>(E.Cause()), C.Code);
    }
    // A value shared by two members reports the first of the table.
    EXPECT_EQ(QmfException(QmfErrorCode::DependentGroupExists).Message(), "DepGroupExists");
    EXPECT_EQ(QmfException(QmfErrorCode::IncompatibleType).Message(), "IncompatibleType");
    // Success has a table entry like the failures, so an exception built from it has a text and
    // not a number.
    EXPECT_EQ(QmfException(QmfErrorCode::Success).Message(), "Success");
    EXPECT_EQ(FspException(FspErrorCode::FileWrongSize).Message(), "FileWrongSize");
    // Another code without an entry, this time in a different family: 0x41B00001 is 1102053377 in
    // decimal.
    EXPECT_EQ(FspException(static_cast<FspErrorCode>(0x41B00001)).Message(), "1102053377");
    EXPECT_EQ(SsiException(SsiErrorCode::UnsupportedRequest).Message(), "UnsupportedRequest");
    EXPECT_EQ(BmiException(BmiErrorCode::OChannelDuplicateAdvice).Message(),
              "OChannelDuplicateAdvice");
    EXPECT_EQ(CmiException(CmiErrorCode::ForwardMessageQueued).Message(), "ForwardMessageQueued");
    EXPECT_EQ(DpiException(DpiErrorCode::TransactionNotSupported).Message(),
              "TransactionNotSupported");
    EXPECT_EQ(SqiException(SqiErrorCode::UnexpectedResult).Message(), "UnexpectedResult");
    EXPECT_EQ(SdiException(SdiErrorCode::UnexpectedRequest).Message(), "UnexpectedRequest");
    EXPECT_EQ(CmiException(CmiErrorCode::ForwardMessageQueued).Cause(),
              CmiErrorCode::ForwardMessageQueued);
}

TEST(Exception, OneCatchTakesEveryErrorOfTheLibrary)
{
    // Wrapping the lambdas in std::function gives them one type, so classes from different
    // branches of the hierarchy go through the same loop and the same catch.
    const std::function<void()> Raisers[] = {
        [] { throw GeneralException(int64_t{0x41200001}); },
        [] { throw SsiException(SsiErrorCode::FileNotFound); },
        [] { throw ParsingException(3, 0x41000403, "bad"); },
        [] { throw ArgumentNullException("name", "name cannot be null."); },
        [] { throw ArgumentOutOfRangeException("n", "n is too big."); },
        [] { throw ObjectDisposedException("Tavrin.QuillmorDotNet.SsiClient"); },
        [] { throw OutOfMemoryException("no room"); },
    };
    for (const auto& Raise : Raisers) {
        try {
            Raise();
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& E) {
            // Holds for exceptions given a text and for those that build one from a code or an
            // object name. what() and Message() must agree, so it does not matter which one a
            // caller logs.
            EXPECT_FALSE(E.Message().empty());
            EXPECT_STREQ(E.what(), E.Message().c_str());
        }
    }
    // The constructor takes the object's name alone and builds the sentence around it.
    EXPECT_EQ(ObjectDisposedException("Tavrin.QuillmorDotNet.CfgNode").Message(),
              "Tavrin.QuillmorDotNet.CfgNode has been disposed.");
}

TEST(FamilyException, ClassesAreSealedAndCatchableThroughTheirBase)
{
    static_assert(std::is_final_v<QmfException> && std::is_final_v<ZerERException> &&
                  std::is_final_v<SsiException> && std::is_final_v<BmiException> &&
                  std::is_final_v<DpiException> && std::is_final_v<CmiException> &&
                  std::is_final_v<SqiException> && std::is_final_v<SdiException> &&
                  std::is_final_v<FspException>);
    // The two hierarchies are separate: a catch of QuillmorException does not take a
    // GeneralException. Code that wants both needs two catches or their common base Exception.
    static_assert(!std::is_base_of_v<QuillmorException, GeneralException>);
    try {
        throw ZerERException(ZerERErrorCode::Timeout);
    } catch (const ApplicationException& E) {
        // Caught as ApplicationException, the object is still the full one, so the cast reaches
        // QuillmorException and the code. That works because the catch is by reference; a catch by
        // value would slice it.
        const auto* QuillmorP = dynamic_cast<const QuillmorException*>(&E);
        ASSERT_NE(QuillmorP, nullptr);
        EXPECT_EQ(QuillmorP->FailCode(), 0x41100006);
    }
}

TEST(QuillmorException, ConstructorsAndNullMessage)
{
    EXPECT_EQ(QuillmorException("text").FailCode(), 0);
    EXPECT_EQ(QuillmorException("text").Message(), "text");
    EXPECT_EQ(QuillmorException(7, std::string("seven")).Message(), "seven");
    // Without a text this class leaves the message empty, whereas GeneralException builds one from
    // the code.
    EXPECT_EQ(QuillmorException(7).Message(), "");
    // The code is signed and -1 comes back as it went in.
    EXPECT_EQ(QuillmorException(-1).FailCode(), -1);
    // The unary plus turns each captureless lambda into a plain function pointer. Lambdas each
    // have their own type, and the braced list needs a single one to be deduced.
    for (auto Make :
         {+[] { QuillmorException E(nullptr); }, +[] { QuillmorException E(3, nullptr); },
          +[] { GeneralException E(nullptr); }, +[] { GeneralException E(3, nullptr); },
          +[] { WrongValueTypeException E(nullptr); },
          +[] { ParsingException E(1, 2, nullptr); }}) {
        // A null text is refused as an argument error naming "msg", whether or not a code comes
        // before it. The false selects the plain argument error and not the out-of-range kind.
        QmTest::ExpectArgumentError(Make, false, "msg", "msg cannot be null.");
    }
}

TEST(GeneralException, DefaultMessageNamesTheCode)
{
    struct Case
    {
        int64_t Code;
        std::string Message;
    };
    // One constructor serves the codes of several families. A known code is followed by its name
    // in brackets, and an unknown one, such as 0x41200022 or 0x84000008, ends after the number.
    // The name can differ from the family class's own message: 0x41100401 is "Deadlock" here but a
    // whole sentence in ZerERException.
    for (const Case& C :
         {Case{0x4100040F, "Operation failed with code 0x4100040F (IncompatibleType)."},
          Case{0x41100401, "Operation failed with code 0x41100401 (Deadlock)."},
          Case{0x41B00000, "Operation failed with code 0x41B00000 (UnrecognizedPdu)."},
          Case{0x41200001, "Operation failed with code 0x41200001 (FileNotFound)."},
          Case{0x41200022, "Operation failed with code 0x41200022."},
          Case{0x41A0000B, "Operation failed with code 0x41A0000B (UnexpectedRequest)."},
          Case{0x41300101, "Operation failed with code 0x41300101 (Unsupported)."},
          Case{0x84000008, "Operation failed with code 0x84000008."}}) {
        GeneralException E(C.Code);
        EXPECT_EQ(E.FailCode(), C.Code);
        EXPECT_EQ(E.Message(), C.Message);
    }
    // Built from a text alone, the exception carries code 0.
    EXPECT_EQ(GeneralException("plain").FailCode(), 0);
}

TEST(GeneralException, DerivedClassesKeepCodeLineAndMessage)
{
    // A given text is kept as it is; the code is not added to it.
    WrongValueTypeException Wrong(0x4100040F, "Value type is not an int.");
    EXPECT_EQ(Wrong.FailCode(), 0x4100040F);
    EXPECT_EQ(Wrong.Message(), "Value type is not an int.");
    // With no text given, the message is the default one of GeneralException, and the line number
    // does not appear in it.
    ParsingException Parse(12, 0x41000403);
    EXPECT_EQ(Parse.LineNum(), 12);
    EXPECT_EQ(Parse.FailCode(), 0x41000403);
    EXPECT_EQ(Parse.Message(), "Operation failed with code 0x41000403 (ParseError).");
    // Reads the code through the base, where callers that catch GeneralException look for it, so
    // the derived constructor must have passed it on.
    const GeneralException& AsBase = Parse;
    EXPECT_EQ(AsBase.FailCode(), 0x41000403);
}

TEST(PlatformExceptions, ParameterNamesAndMessages)
{
    ArgumentOutOfRangeException Range("index", "index must be non-negative.");
    // Both the parameter name and the text must be reachable through ArgumentException, so that
    // one catch serves the plain and the out-of-range errors.
    const ArgumentException& Base = Range;
    EXPECT_EQ(Base.ParamName(), "index");
    EXPECT_STREQ(Base.what(), "index must be non-negative.");
    ObjectDisposedException Disposed("Tavrin.QuillmorDotNet.CfgNode");
    EXPECT_EQ(Disposed.ObjectName(), "Tavrin.QuillmorDotNet.CfgNode");
    EXPECT_NE(std::string(Disposed.what()).find("Tavrin.QuillmorDotNet.CfgNode"),
              std::string::npos);
    EXPECT_STREQ(OutOfMemoryException("no room").what(), "no room");
}

} // namespace
