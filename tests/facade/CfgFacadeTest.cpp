// The public configuration classes: argument checks, typed access, disposal and orphaning,
// export, string lists and GPS time.
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfStringList.h"
#include "Tavrin/CfgFile.h"
#include "Tavrin/CfgNode.h"
#include "Tavrin/CfgValue.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/GpsTime.h"
#include "Tavrin/QmStringList.h"
#include "support/FacadeRaised.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace {
using namespace Tavrin::QuillmorDotNet;

using QmTest::Raised;

// Drives the CfgFile, CfgNode and CfgValue wrappers over the native CQmfCfgFile tree, then
// QmStringList and GpsTime. A file hands out its root node, and nodes hand out wrappers for their
// children and values. Several wrappers can stand for one native element: they share its iteration
// position and are all disposed when it is removed. Node wrappers hold their own reference to the
// native file, so they work on after the CfgFile is disposed. Raised returns the exception it
// caught, which lets a test compare its code, parameter name and message.
TEST(CfgFacade, NewFileExportsItsValue)
{
    TempDir Dir;
    CfgFile File("demo");
    File.Root()->AddValue("a", 0)->SetInt(5);
    File.Export(Dir.File("demo.cfg"), false);
    const std::string Text = FileText(Dir.File("demo.cfg"));
    EXPECT_NE(Text.find("File demo;\n"), std::string::npos);
    // A non-negative int is written as u32, and index 0 does not appear in the line.
    EXPECT_NE(Text.find("{\n    u32 a=5;\n}\n"), std::string::npos);
    // The file is there from the first export and the second argument is false, so the same call
    // now raises. No line of text is at fault, and LineNum is 0xFFFFFFFF.
    const auto E = Raised<ParsingException>([&] { File.Export(Dir.File("demo.cfg"), false); });
    EXPECT_EQ(E.FailCode(), 0x41000001);
    EXPECT_EQ(E.LineNum(), 0xFFFFFFFF);
    EXPECT_EQ(Raised<ArgumentNullException>([&] { File.Export(nullptr, true); }).ParamName(),
              "name");
}

TEST(CfgFacade, HeaderPropertiesAndTheirChecks)
{
    CfgFile File(std::string("f"));
    // Just the low 32 bits are kept: 0x100000005 becomes 5.
    File.SetVersion(0x100000005);
    EXPECT_EQ(File.Version(), 5);
    // The largest 32-bit number comes back as itself and not as -1.
    File.SetLicense(4294967295);
    EXPECT_EQ(File.License(), 4294967295);
    File.SetName("other");
    EXPECT_EQ(File.Name(), "other");
    struct Case
    {
        std::function<void(CfgFile&)> Set;
        const char* Param;
    };
    // The parameter name does not identify the setter: both version setters report "version", and
    // the two group setters report "license" as SetLicense does. The message is built from the
    // same name.
    const Case Cases[] = {{[](CfgFile& F) { F.SetVersion(-1); }, "version"},
                          {[](CfgFile& F) { F.SetDataVersion(-1); }, "version"},
                          {[](CfgFile& F) { F.SetLicense(-1); }, "license"},
                          {[](CfgFile& F) { F.SetMinReadGroup(-1); }, "license"},
                          {[](CfgFile& F) { F.SetMinWriteGroup(-1); }, "license"}};
    for (const Case& C : Cases) {
        const auto E = Raised<ArgumentOutOfRangeException>([&] { C.Set(File); });
        EXPECT_EQ(E.ParamName(), C.Param);
        EXPECT_EQ(E.Message(), std::string(C.Param) + " must be non-negative.");
    }
    EXPECT_EQ(Raised<ArgumentNullException>([&] { File.SetName(nullptr); }).Message(),
              "name cannot be null.");
    // Messages are compared exactly, and the constructor's begins with a capital where SetName's
    // does not.
    EXPECT_EQ(Raised<ArgumentNullException>([] { CfgFile F(nullptr); }).Message(),
              "Name cannot be null.");
    EXPECT_EQ(Raised<ArgumentNullException>([] {
                  // The cast selects the constructor that takes a native file; a bare nullptr goes
                  // to the one that takes a name.
                  CfgFile F(static_cast<CQmfCfgFile*>(nullptr));
              }).Message(),
              "fileP cannot be null.");
}

TEST(CfgFacade, NodeArgumentChecks)
{
    CfgFile File("f");
    auto Root = File.Root();
    using Op = std::function<void(CfgNode&, StringArg, int64_t)>;
    // One signature for all six calls lets the loop below put the same two bad arguments to each.
    const Op Ops[] = {
        [](CfgNode& N, StringArg S, int64_t I) { N.GetChild(S, I); },
        [](CfgNode& N, StringArg S, int64_t I) { N.AddChild(S, I); },
        [](CfgNode& N, StringArg S, int64_t I) { N.DelChild(S, I); },
        [](CfgNode& N, StringArg S, int64_t I) { N.GetValue(S, I); },
        [](CfgNode& N, StringArg S, int64_t I) { N.AddValue(S, I); },
        [](CfgNode& N, StringArg S, int64_t I) { N.DelValue(S, I); },
    };
    for (const Op& Call : Ops) {
        // Each call has one bad argument: a null name with the valid index 0, then a valid name
        // with -1. The exception can then be tied to that argument.
        const auto Null = Raised<ArgumentNullException>([&] { Call(*Root, nullptr, 0); });
        EXPECT_EQ(Null.ParamName(), "name");
        EXPECT_EQ(Null.Message(), "name cannot be null.");
        const auto Range = Raised<ArgumentOutOfRangeException>([&] { Call(*Root, "x", -1); });
        EXPECT_EQ(Range.ParamName(), "index");
        EXPECT_EQ(Range.Message(), "index must be non-negative.");
    }
    EXPECT_EQ(Root->Name(), "");
    // The index is cut to its low 32 bits, so 0x100000007 is stored, and later found, as 7.
    auto Child = Root->AddChild("c", 0x100000007);
    EXPECT_EQ(Child->Index(), 7);
    EXPECT_EQ(Child->Name(), "c");
    // Lookup ignores case but returns the name as it was added. The index is part of the key, so
    // "c" at 0 is not found, and a child is not found as a value.
    EXPECT_EQ(Root->GetChild("C", 7)->Name(), "c");
    EXPECT_EQ(Root->GetChild("c", 0), nullptr);
    EXPECT_EQ(Root->GetValue("c", 7), nullptr);
}

TEST(CfgFacade, TypedAccess)
{
    CfgFile File("f");
    auto Root = File.Root();
    auto Value = Root->AddValue("v", 0);
    EXPECT_EQ(Value->Type(), CfgValueType::NullValue);
    Value->SetInt(4294967295);
    EXPECT_EQ(Value->Int(), 4294967295);
    EXPECT_EQ(Value->Type(), CfgValueType::Int64Value);
    // 4294967296 is 2 to the 32nd, one past the largest that fits, so its low 32 bits are 0. Too
    // large a number wraps silently, while a negative one raises.
    Value->SetInt(4294967296);
    EXPECT_EQ(Value->Int(), 0);
    const auto Negative = Raised<ArgumentOutOfRangeException>([&] { Value->SetInt(-1); });
    EXPECT_EQ(Negative.ParamName(), "val");
    EXPECT_EQ(Negative.Message(), "val must be non-negative.");
    EXPECT_EQ(Raised<ArgumentOutOfRangeException>([&] { Value->SetDouble(-0.5); }).ParamName(),
              "val");
    *File.NativeP()->Root()->GetValue("v") = int32_t{-5};
    // SetInt refuses negative numbers, so the -5 was stored through the native tree. It reads back
    // with its sign, although 4294967295 set through the wrapper above stayed positive.
    EXPECT_EQ(Value->Int(), -5);
    Value->SetBoolean(true);
    // Int also accepts a boolean, giving 1 for true, without changing the value's type.
    EXPECT_EQ(Value->Int(), 1);
    EXPECT_EQ(Value->Type(), CfgValueType::BoolValue);
    Value->SetDouble(2.5);
    EXPECT_EQ(Value->Double(), 2.5);
    Value->SetString("text");
    EXPECT_EQ(Value->String(), "text");
    EXPECT_EQ(Value->Type(), CfgValueType::StringValue);
    const std::vector<uint8_t> Bytes = {'a', 'b', 0, 'c'};
    Value->SetData(&Bytes);
    EXPECT_EQ(Value->Data(), Bytes);
    // Data returns all four bytes, but String ends at the zero byte and gives "ab".
    EXPECT_EQ(Value->String(), "ab");
    EXPECT_EQ(Value->Type(), CfgValueType::DataValue);
    EXPECT_EQ(Raised<ArgumentNullException>([&] { Value->SetString(nullptr); }).ParamName(),
              "text");
    EXPECT_EQ(Raised<ArgumentNullException>([&] { Value->SetData(nullptr); }).ParamName(),
              "arrayVal");

    struct Mismatch
    {
        std::function<void(CfgValue&)> Get;
        const char* Message;
    };
    const Mismatch Mismatches[] = {
        {[](CfgValue& V) { V.Int(); }, "Value type is not an int."},
        {[](CfgValue& V) { V.Double(); }, "Value type is not a double."},
        {[](CfgValue& V) { V.Boolean(); }, "Value type is not a boolean."},
        {[](CfgValue& V) { V.String(); }, "Value type is not a String."},
        {[](CfgValue& V) { V.Data(); }, "Value type is not a Byte array."},
    };
    auto Other = Root->AddValue("other", 0);
    for (const Mismatch& M : Mismatches) {
        for (CfgValueType Type : {CfgValueType::Int64Value, CfgValueType::DoubleValue}) {
            if (Type == CfgValueType::Int64Value)
                Other->SetInt(1);
            else
                Other->SetDouble(1);
            // Skips the getter that fits the stored type, found by the word "int" or "double" in
            // its message. Five getters against two types, less these two pairs, leaves eight
            // checks. Rewording a message can change what is skipped.
            if (std::string(M.Message).find(Type == CfgValueType::Int64Value ? "int" : "double") !=
                std::string::npos)
                continue;
            const auto E = Raised<WrongValueTypeException>([&] { M.Get(*Other); });
            EXPECT_EQ(E.FailCode(), 0x4100040F);
            EXPECT_EQ(E.Message(), M.Message);
        }
    }
}

TEST(CfgFacade, OrphanedElementsDisposeTheirWrappers)
{
    CfgFile File("f");
    auto Root = File.Root();
    auto Node = Root->AddChild("n", 0);
    auto Value = Node->AddValue("v", 0);
    // A second wrapper for the same node. It is never removed itself, yet must be disposed once
    // Node removes the element they share.
    auto Other = Root->GetChild("n", 0);
    Node->DelValue("v", 0);
    const auto E = Raised<ObjectDisposedException>([&] { Value->Int(); });
    EXPECT_EQ(E.ObjectName(), "Tavrin.QuillmorDotNet.CfgValue");
    Raised<ObjectDisposedException>([&] { Value->Name(); });
    Node->Remove();
    EXPECT_EQ(Raised<ObjectDisposedException>([&] { Node->Name(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.CfgNode");
    Raised<ObjectDisposedException>([&] { Other->AddValue("x", 0); });
    EXPECT_EQ(Root->GetChild("n", 0), nullptr);
    Root->AddChild("a", 0)->AddValue("x", 0);
    // The wrappers used on the way to x are temporary and already gone, so Clear must reach Held
    // through the native tree, two levels down.
    auto Held = Root->GetChild("a", 0)->GetValue("x", 0);
    Root->Clear();
    Raised<ObjectDisposedException>([&] { Held->Type(); });
    Root->Remove();
    Raised<ObjectDisposedException>([&] { Root->Clear(); });
    // Removing the root disposes its wrapper but leaves the file usable, which still hands out a
    // root.
    EXPECT_NE(File.Root(), nullptr);
}

TEST(CfgFacade, DisposalIsIdempotentAndWrappersKeepTheFile)
{
    TQmfRef<CQmfCfgFile> NativeP = new CQmfCfgFile("f", 0, 0, 0);
    auto File = std::make_unique<CfgFile>(NativeP.Get());
    // The count goes 1 for NativeP, 2 with the CfgFile and 3 with the root wrapper. Dispose gives
    // back one reference however often it is called, leaving 2, and dropping the root wrapper
    // leaves 1.
    EXPECT_EQ(NativeP->RefCount(), 2u);
    auto Root = File->Root();
    EXPECT_EQ(NativeP->RefCount(), 3u);
    File->Dispose();
    File->Dispose();
    EXPECT_EQ(NativeP->RefCount(), 2u);
    EXPECT_EQ(Raised<ObjectDisposedException>([&] { File->Root(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.CfgFile");
    // The root's own reference keeps the native file alive, so writing still works after the
    // CfgFile is disposed.
    Root->AddValue("still", 0)->SetBoolean(true);
    EXPECT_NE(NativeP->Root()->GetValue("still"), nullptr);
    Root.reset();
    EXPECT_EQ(NativeP->RefCount(), 1u);
}

TEST(CfgFacade, IterationCursorIsSharedByTheNodesWrappers)
{
    CfgFile File("f");
    auto Root = File.Root();
    for (const char* NameP : {"c", "a", "b"})
        Root->AddChild(NameP, 0);
    auto Second = File.Root();
    // Children come in name order, not in the order added. The position belongs to the node, so
    // the two wrappers take turns: Root gets a, Second gets b, Root gets c. Two loops over one
    // node would therefore disturb each other.
    EXPECT_EQ(Root->FirstChild()->Name(), "a");
    EXPECT_EQ(Second->NextChild()->Name(), "b");
    EXPECT_EQ(Root->NextChild()->Name(), "c");
    EXPECT_EQ(Second->NextChild(), nullptr);
    Root->AddValue("v", 0);
    EXPECT_EQ(Root->FirstValue()->Name(), "v");
    EXPECT_EQ(Root->NextValue(), nullptr);
}

TEST(CfgFacade, StringListReadsToTheEndAndRewinds)
{
    // The plain pointer is kept for AddString, which the base-class reference does not offer; OdaP
    // holds the reference.
    auto* SrcP = new CQmfStringListOdaSrc(10, nullptr);
    const TQmfRef<CTriOda> OdaP(SrcP);
    ASSERT_TRUE(SrcP->AddString("abcd"));
    ASSERT_TRUE(SrcP->AddString("efgh"));
    QmStringList List(new CQmfStringList(OdaP));
    EXPECT_EQ(List.NextString(), "abcd");
    EXPECT_EQ(List.NextString(), "efgh");
    EXPECT_EQ(List.NextString(), std::nullopt);
    // Once the end is reached it stays reached until Rewind.
    EXPECT_EQ(List.NextString(), std::nullopt);
    List.Rewind();
    EXPECT_EQ(List.NextString(), "abcd");
    List.Dispose();
    EXPECT_EQ(Raised<ObjectDisposedException>([&] { List.Rewind(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.QmStringList");
    EXPECT_EQ(Raised<ArgumentNullException>([] { QmStringList L(nullptr); }).ParamName(),
              "stringList");
}

// Sets the process's time zone for one scope and then puts back what was there. TZ belongs to the
// whole process, so no other thread should be using local time meanwhile.
class LocalZone
{
public:
    explicit LocalZone(const char* ZoneP)
    {
        const char* OldP = std::getenv("TZ");
        m_Had = OldP != nullptr;
        // Copied before setenv runs, since that may invalidate the text getenv pointed to.
        if (m_Had) m_Old = OldP;
        ::setenv("TZ", ZoneP, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (m_Had)
            ::setenv("TZ", m_Old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells an unset TZ from one set to an empty text, so that the destructor knows whether to set
    // or unset it.
    bool m_Had;
    std::string m_Old;
};

TEST(CfgFacade, GpsTimeIsLocalTimeThirteenSecondsOn)
{
    struct Case
    {
        const char* Zone;
        int64_t Gps;
        QmfTimeVal Expected;
        uint8_t DayOfWeek;
    };
    // Days count from Sunday as 1, so Thursday 1 January 1970 is 5. EST5 is five hours behind UTC,
    // which moves second 13 back to 19:00:13 on the Wednesday. The third row lands on midnight
    // just after a leap day.
    const Case Cases[] = {
        {"UTC0", 0, QmfTimeVal(1970, 1, 1, 0, 0, 13), 5},
        {"EST5", 0, QmfTimeVal(1969, 12, 31, 19, 0, 13), 4},
        {"UTC0", 951868800 - 13, QmfTimeVal(2000, 3, 1), 4},
        // The sum wraps as a signed 32-bit number.
        {"UTC0", 2147483648 - 13, QmfTimeVal(1901, 12, 13, 20, 45, 52), 6},
    };
    for (const Case& C : Cases) {
        LocalZone Zone(C.Zone);
        const QmfTimeVal Got = GpsTime::GpsToDateTime(C.Gps);
        EXPECT_TRUE(Got == C.Expected)
            << C.Zone << " " << C.Gps << ": " << Got.Year << "-" << int{Got.Month} << "-"
            << int{Got.Day} << " " << int{Got.Hour} << ":" << int{Got.Minute} << ":"
            << int{Got.Second};
        EXPECT_EQ(Got.DayOfWeek, C.DayOfWeek);
    }
}

} // namespace
