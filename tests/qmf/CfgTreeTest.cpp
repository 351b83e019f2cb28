// The configuration tree: typed values and their getters, orphaning through every path with the
// lifetime it gives the file, iteration under removal, and moving nodes.
#include "Qmf/CNamespace.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfCfgFileHead.h"
#include "Qmf/QmfResultCodes.h"
#include "support/CfgTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds configuration trees in code or from short texts and checks what their elements still do
// after being replaced, removed, moved or outlived by their holders. Values and nodes belong to a
// file, and a reference held on one also keeps that file alive until the element is orphaned.
// Several tests therefore note the blocks out of a pool of their own first, let go of all
// references, and expect the same number again. Others pin down the sorted order of elements, the
// cursor that a node keeps for iteration, and the sharing of names within a file.
TEST(CfgValue, GettersAcceptTheirTypes)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("t", 0, 0, 0);
    CQmfCfgNode* RootP = FileP->Root();
    *RootP->AddValue("u") = uint32_t{0x12345678};
    *RootP->AddValue("i") = int32_t{-7};
    *RootP->AddValue("t") = true;
    *RootP->AddValue("d") = 1.5f;
    *RootP->AddValue("s") = "text";
    RootP->AddValue("b")->Set("\x01\x02\x03", 3);
    // Never assigned, so it has no type: getters refuse it and its element count is 0.
    CQmfCfgValue* NoneP = RootP->AddValue("none");

    uint32_t U = 0;
    uint16_t U16 = 0;
    uint8_t U8 = 0;
    int32_t I = 0;
    bool B = false;
    double D = 0;
    // Narrower getters keep the low bits without an error: 0x12345678 gives 0x5678 as 16 bits and
    // 0x78 as 8.
    ASSERT_EQ(RootP->GetValue("u")->Get(&U16), QmfSuccess);
    EXPECT_EQ(U16, 0x5678);
    ASSERT_EQ(RootP->GetValue("u")->GetU8(&U8), QmfSuccess);
    EXPECT_EQ(U8, 0x78);
    // Conversion goes one way: a boolean can be read as an unsigned number, but a u32 can't be
    // read as a boolean, nor can u32 and i32 stand in for each other.
    ASSERT_EQ(RootP->GetValue("t")->Get(&U), QmfSuccess);
    EXPECT_EQ(U, 1u);
    EXPECT_EQ(RootP->GetValue("u")->Get(&I), QmfRc::IncompatibleType);
    EXPECT_EQ(RootP->GetValue("i")->Get(&U), QmfRc::IncompatibleType);
    EXPECT_EQ(RootP->GetValue("u")->Get(&B), QmfRc::IncompatibleType);
    EXPECT_EQ(RootP->GetValue("i")->Get(&D), QmfRc::IncompatibleType);
    EXPECT_EQ(NoneP->Get(&U), QmfRc::IncompatibleType);
    ASSERT_EQ(RootP->GetValue("d")->Get(&D), QmfSuccess);
    // The value was set from a float and is stored as a double. 1.5 is exact in both, so plain
    // equality is fine.
    EXPECT_EQ(D, 1.5);
    EXPECT_EQ(RootP->GetValue("d")->ValueType(), QmfCfgDouble);

    const char* TextP = nullptr;
    const uint8_t* DataP = nullptr;
    // Text and binary data don't mix when a pointer to the content is asked for.
    EXPECT_EQ(RootP->GetValue("b")->Get(&TextP), QmfRc::IncompatibleType);
    EXPECT_EQ(RootP->GetValue("s")->Get(&DataP), QmfRc::IncompatibleType);
    char Buffer[8] = {};
    // Given a buffer instead of the address of a pointer, the getter copies the content. This form
    // takes strings and binary data alike, but still refuses numbers.
    ASSERT_EQ(RootP->GetValue("s")->Get(Buffer), QmfSuccess);
    EXPECT_STREQ(Buffer, "text");
    ASSERT_EQ(RootP->GetValue("b")->Get(Buffer), QmfSuccess);
    EXPECT_EQ(std::memcmp(Buffer, "\x01\x02\x03", 3), 0);
    EXPECT_EQ(RootP->GetValue("u")->Get(Buffer), QmfRc::IncompatibleType);

    struct Count
    {
        const char* Name;
        uint32_t Elems;
    };
    // A string counts its terminating zero, so "text" has 5 elements; binary data counts bytes; a
    // single number or boolean counts as 1.
    for (const Count& C : {Count{"u", 1}, Count{"t", 1}, Count{"d", 1}, Count{"s", 5},
                           Count{"b", 3}, Count{"none", 0}})
        EXPECT_EQ(RootP->GetValue(C.Name)->GetElemCount(), C.Elems) << C.Name;
}

TEST(CfgValue, SettersReplaceContentAndMayReuseIt)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("t", 0, 0, 0);
    CQmfCfgValue& Value = *FileP->Root()->AddValue("v");
    Value = "abcdef";
    const char* TextP = nullptr;
    ASSERT_EQ(Value.Get(&TextP), QmfSuccess);
    // The source points into the value's own content, so the setter has to copy the new text
    // before it gives up the old one. The pointer is fetched again afterwards, because a setter
    // may replace the storage it pointed to.
    Value = TextP + 2;
    ASSERT_EQ(Value.Get(&TextP), QmfSuccess);
    EXPECT_STREQ(TextP, "cdef");
    Value = int32_t{3};
    EXPECT_EQ(Value.Get(&TextP), QmfRc::IncompatibleType);
    // Binary data of length zero is still typed: the value becomes binary with no elements, unlike
    // one that was never set.
    Value.Set("", 0);
    EXPECT_EQ(Value.ValueType(), QmfCfgBinary);
    EXPECT_EQ(Value.GetElemCount(), 0u);
    // A null text pointer is stored as an empty string, not as a value without a type.
    Value = static_cast<const char*>(nullptr);
    ASSERT_EQ(Value.Get(&TextP), QmfSuccess);
    EXPECT_STREQ(TextP, "");
}

// Each path that orphans a held value: the value keeps its content, refuses its getters and
// ignores its setters; once every holder has gone, the pool has all its blocks back.
TEST(CfgOrphan, HeldElementsThroughEveryPath)
{
    using Path = void (*)(CQmfCfgFile*);
    // The order matters: the loop below recognises the last entry, which releases the file instead
    // of removing an element, by its index 5. A new path has to go before it, and that index has
    // to be adjusted.
    const Path Paths[] = {
        [](CQmfCfgFile* FileP) { FileP->Root()->GetChild("n")->DelValue("v"); },
        [](CQmfCfgFile* FileP) { FileP->Root()->DelChild("n"); },
        [](CQmfCfgFile* FileP) { FileP->Root()->GetChild("n")->Remove(); },
        [](CQmfCfgFile* FileP) { FileP->Root()->GetChild("n")->Clear(); },
        [](CQmfCfgFile* FileP) { FileP->Root()->Clear(); },
        [](CQmfCfgFile* FileP) { FileP->Release(); },
    };
    for (size_t i = 0; i < sizeof Paths / sizeof Paths[0]; ++i) {
        TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
        // Taken after the pool exists but before the file does, so it is the level to which the
        // count must return.
        const uint32_t Before = CfgPoolBlocksOut(PoolP.Get());
        auto* FileP = new CQmfCfgFile("f", 0, 0, 0, PoolP.Get());
        // The file is held by a plain pointer here, so its reference is taken by hand and given
        // back by hand, either below or by the last path.
        FileP->AddRef();
        TQmfRef<CQmfCfgValue> ValueP = FileP->Root()->AddChild("n")->AddValue("v");
        *ValueP = "kept";
        // One reference is the test's own and one comes from the held value. Node n isn't held
        // from outside and adds none.
        EXPECT_EQ(FileP->RefCount(), 2u);
        Paths[i](FileP);
        const bool FileReleased = i == 5;
        EXPECT_EQ(ValueP->IsOrphan(), !FileReleased) << i;
        if (!FileReleased) {
            // Orphaning the value gave back its reference on the file, leaving only the test's
            // own.
            EXPECT_EQ(FileP->RefCount(), 1u) << i;
            uint32_t U = 0;
            // The held content is a string, which would normally answer IncompatibleType;
            // OrphanValue shows that the orphan state is checked before the type.
            EXPECT_EQ(ValueP->Get(&U), QmfRc::OrphanValue) << i;
            EXPECT_EQ(ValueP->GetElemCount(), 0u) << i;
            *ValueP = uint32_t{9};
            EXPECT_EQ(ValueP->ValueType(), QmfCfgString) << i;
            // The content and name can still be read directly, although the getters refuse and the
            // element count reads 0.
            EXPECT_STREQ(reinterpret_cast<const char*>(ValueP->DataP()), "kept") << i;
            EXPECT_STREQ(ValueP->NameP(), "v") << i;
            // The file goes first and the orphan after it, so an orphan must be able to outlive
            // its file.
            FileP->Release();
        } else {
            // The held value keeps the released file alive and stays in its tree.
            EXPECT_EQ(FileP->RefCount(), 1u);
            EXPECT_EQ(FileP->Root()->GetChild("n")->GetValue("v"), ValueP.Get());
        }
        // Something must still be allocated while the value is held; otherwise the check after its
        // release would prove nothing.
        EXPECT_GT(CfgPoolBlocksOut(PoolP.Get()), Before) << i;
        ValueP = nullptr;
        EXPECT_EQ(CfgPoolBlocksOut(PoolP.Get()), Before) << i;
    }
}

TEST(CfgOrphan, HeldNodeKeepsItsSubtreeUntilOrphanedAndFreesOnRelease)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    const uint32_t Before = CfgPoolBlocksOut(PoolP.Get());
    TQmfRef<CQmfCfgNode> NodeP;
    TQmfRef<CQmfCfgValue> LeafP;
    {
        TQmfRef<CQmfCfgFile> FileP =
            CfgFromText(CfgHead() + "node a { node b { u32 leaf=1; } u32 x=2; }\n}\n", PoolP.Get());
        NodeP = FileP->Root()->GetChild("a");
        LeafP = NodeP->GetChild("b")->GetValue("leaf");
    }
    // Only the held elements keep the file: its tree is whole.
    ASSERT_FALSE(NodeP->IsOrphan());
    // One reference each for the held node and the held leaf; the test's own reference ended with
    // the block above.
    EXPECT_EQ(NodeP->FileP()->RefCount(), 2u);
    EXPECT_EQ(NodeP->ValueCount(), 1u);
    // Orphans the whole subtree, not just the node it is called on: the leaf two levels down
    // becomes an orphan too, and the node loses its children.
    NodeP->Remove();
    EXPECT_TRUE(NodeP->IsOrphan());
    EXPECT_TRUE(LeafP->IsOrphan());
    EXPECT_EQ(NodeP->ChildCount(), 0u);
    // An orphan can't grow again. Both calls return null, so callers that add to a node they
    // merely hold must check the result.
    EXPECT_EQ(NodeP->AddChild("c"), nullptr);
    EXPECT_EQ(NodeP->AddValue("c"), nullptr);
    NodeP = nullptr;
    LeafP = nullptr;
    EXPECT_EQ(CfgPoolBlocksOut(PoolP.Get()), Before);
}

TEST(CfgTree, IterationIsSortedAndSurvivesRemovalUnderTheCursor)
{
    auto FileP = CfgFromText(
        CfgHead() + "node c{} node A[2]{} node b{} node a{} node a[1]{} u32 z=1; u32 y=2;\n}\n");
    CQmfCfgNode* RootP = FileP->Root();
    // Records name and index together, since three of the nodes share one name. That name shows as
    // A because A[2] was read first.
    std::vector<std::string> Seen;
    // NextChild takes no node, so the position is kept in the parent. Two loops over the children
    // of the same parent would disturb each other.
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
        Seen.push_back(std::string(NodeP->NameP()) + std::to_string(NodeP->Ndx()));
        // At this point the loop is on A1, and A2 is the very next in order. Removing it must move
        // the cursor on to b without skipping b or touching the freed node.
        if (Seen.size() == 2) RootP->DelChild("A", 2);
    }
    EXPECT_EQ(Seen, (std::vector<std::string>{"A0", "A1", "b0", "c0"}));
    EXPECT_EQ(RootP->ChildCount(), 4u);
    EXPECT_STREQ(RootP->FirstValue()->NameP(), "y");
    EXPECT_STREQ(RootP->NextValue()->NameP(), "z");
    EXPECT_EQ(RootP->NextValue(), nullptr);
}

TEST(CfgTree, ManyElementsInAnyOrderStaySortedThroughRemovals)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    const uint32_t Before = CfgPoolBlocksOut(PoolP.Get());
    {
        TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("t", 0, 0, 0, PoolP.Get());
        CQmfCfgNode* RootP = FileP->Root();
        constexpr uint32_t kCount = 3000;
        std::vector<uint32_t> Order(kCount);
        // 1237 and 3000 have no common factor, so this visits each index from 0 to 2999 once in a
        // scattered order: 0, 1237, 2474, 711 and so on. Another count needs a multiplier that
        // again shares no factor with it.
        for (uint32_t i = 0; i < kCount; ++i)
            Order[i] = (i * 1237) % kCount;
        for (uint32_t Ndx : Order)
            RootP->AddValue("v", Ndx);
        // Children go in strictly descending, the reverse of their sorted order. Testing before
        // the decrement lets the unsigned counter stop after 0.
        for (uint32_t Ndx = kCount; Ndx-- > 0;)
            RootP->AddChild("n", Ndx);
        EXPECT_EQ(RootP->ValueCount(), kCount);
        // Removes the values at even positions of the scattered order, so the gaps fall
        // irregularly over the sorted sequence.
        for (uint32_t i = 0; i < kCount; i += 2)
            ASSERT_TRUE(RootP->DelValue("v", Order[i]));
        for (uint32_t i = 0; i < kCount; i += 3)
            ASSERT_TRUE(RootP->DelChild("n", i));
        // Already removed by the first round of the loop above; deleting a missing element reports
        // false and changes nothing.
        EXPECT_FALSE(RootP->DelValue("v", Order[0]));
        std::vector<uint32_t> Seen;
        for (CQmfCfgValue* ValueP = RootP->FirstValue(); ValueP; ValueP = RootP->NextValue())
            Seen.push_back(ValueP->Ndx());
        std::vector<uint32_t> Expected;
        for (uint32_t i = 1; i < kCount; i += 2)
            Expected.push_back(Order[i]);
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Seen, Expected);
        // Looks up the survivors one by one as well, since a damaged order could still iterate
        // correctly and yet fail a search.
        for (uint32_t Ndx : Expected)
            EXPECT_NE(RootP->GetValue("v", Ndx), nullptr);
        uint32_t Children = 0;
        uint32_t Last = 0;
        for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
            EXPECT_NE(NodeP->Ndx() % 3, 0u);
            // The first child has no predecessor to compare with. After that, each index must be
            // greater than the one before, which also rules out duplicates.
            EXPECT_TRUE(Children == 0 || NodeP->Ndx() > Last);
            Last = NodeP->Ndx();
            ++Children;
        }
        EXPECT_EQ(Children, RootP->ChildCount());
        // The division rounds up to count the multiples of 3 from 0: (3000 + 2) / 3 = 1000
        // removed, 2000 left.
        EXPECT_EQ(Children, kCount - (kCount + 2) / 3);
    }
    EXPECT_EQ(CfgPoolBlocksOut(PoolP.Get()), Before);
}

TEST(CfgTree, MovingAndDetachingNodes)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    const uint32_t Before = CfgPoolBlocksOut(PoolP.Get());
    {
        auto FileP = CfgFromText(CfgHead() + "node a { node inner { u32 v=1; } } node b { }\n"
                                             "node taken { }\n}\n",
                                 PoolP.Get());
        CQmfCfgNode* RootP = FileP->Root();
        CQmfCfgNode* AP = RootP->GetChild("a");
        CQmfCfgNode* BP = RootP->GetChild("b");
        CQmfCfgNode* InnerP = AP->GetChild("inner");
        // Adding a node that already has a parent moves it: the same pointer comes back, it
        // disappears from a, and its values go along.
        EXPECT_EQ(BP->AddChild(InnerP), InnerP);
        EXPECT_EQ(AP->ChildCount(), 0u);
        EXPECT_EQ(InnerP->ParentP(), BP);
        EXPECT_NE(InnerP->GetValue("v"), nullptr);
        // Refused, because b is the parent of inner and the tree would turn into a ring. For the
        // same reason a node can't go into itself, nor the root below one of its own nodes.
        EXPECT_EQ(InnerP->AddChild(BP), nullptr);
        EXPECT_EQ(InnerP->AddChild(InnerP), nullptr);
        EXPECT_EQ(BP->AddChild(RootP), nullptr);
        // Puts a node of the same name under b first, so that moving the root's taken there
        // collides. The move is refused with null and the two aren't merged.
        BP->AddChild("taken");
        EXPECT_EQ(BP->AddChild(RootP->GetChild("taken")), nullptr);
        auto OtherP = CfgFromText(CfgHead() + "node x { }\n}\n");
        // Nodes can't move between files, even where the name would be free.
        EXPECT_EQ(RootP->AddChild(OtherP->Root()->GetChild("x")), nullptr);

        // Takes the node out of the tree but, unlike Remove, doesn't orphan it. It has no parent
        // and still belongs to the file, so it can be attached again below.
        TQmfRef<CQmfCfgNode> DetachedP = RootP->RelChild("a");
        ASSERT_NE(DetachedP.Get(), nullptr);
        EXPECT_EQ(DetachedP->ParentP(), nullptr);
        EXPECT_FALSE(DetachedP->IsOrphan());
        EXPECT_EQ(RootP->GetChild("a"), nullptr);
        EXPECT_EQ(BP->AddChild(DetachedP.Get()), DetachedP.Get());
        EXPECT_EQ(RootP->RelChild("missing").Get(), nullptr);
        // A detached node that its last holder lets go is ended with its subtree.
        TQmfRef<CQmfCfgNode> NewP = CQmfCfgNode::New(FileP.Get(), FileP->AddName("fresh"), 0);
        NewP->AddValue("x");
        NewP = nullptr;
        // The returned reference is dropped at once, so b ends here together with inner and taken
        // below it. BP and InnerP must not be used after this line.
        RootP->RelChild("b");
        // Of the three original nodes only the root's own taken remains: a went into b, and b is
        // gone.
        EXPECT_EQ(RootP->ChildCount(), 1u);
    }
    EXPECT_EQ(CfgPoolBlocksOut(PoolP.Get()), Before);
}

TEST(CfgTree, NamesAreInternedOnceWithTheirFirstSpelling)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("t", 0, 0, 0);
    const TQmfRef<CQmfCfgName> FirstP = FileP->AddName("MixedCase");
    // Adding a name that differs only in case hands out the existing entry, so names of one file
    // can be compared by address.
    EXPECT_EQ(FileP->AddName("mixedcase"), FirstP);
    EXPECT_EQ(FileP->GetName("MIXEDCASE"), FirstP.Get());
    // GetName only looks up and never creates an entry.
    EXPECT_EQ(FileP->GetName("unknown"), nullptr);
    EXPECT_STREQ(FirstP->TextP(), "MixedCase");
    // Many names spill over into further name buffers; a name lives while it is referenced.
    std::vector<TQmfRef<CQmfCfgName>> Held;
    for (int i = 0; i < 3000; ++i)
        Held.push_back(FileP->AddName("name" + std::to_string(i)));
    ASSERT_NE(FileP->GetName("name2999"), nullptr);
    EXPECT_STREQ(FileP->GetName("name0")->TextP(), "name0");
    EXPECT_STREQ(FileP->GetName("name2999")->TextP(), "name2999");
    // The vector held the only references, so the names leave the table and a lookup no longer
    // finds them.
    Held.clear();
    EXPECT_EQ(FileP->GetName("name0"), nullptr);
    // Names too long for a shared name buffer get one of their own.
    for (uint32_t Len : {16367u, 16368u, 40000u}) {
        const TQmfRef<CQmfCfgName> LongP = FileP->AddName(std::string(Len, 'x'));
        EXPECT_EQ(LongP->Text(), std::string(Len, 'x'));
        // A short name after each long one shows that ordinary names can still be added.
        EXPECT_EQ(FileP->AddName("after")->Text(), "after");
    }
    EXPECT_TRUE(QmfCfgValidName("Ab_9"));
    // Empty text, a hyphen, a space and bytes outside ASCII are refused; letters, digits and the
    // underscore pass. A null pointer counts as invalid and isn't followed.
    for (const char* BadP : {"", "a-b", "a b", "\xc3\xa9"})
        EXPECT_FALSE(QmfCfgValidName(BadP));
    EXPECT_FALSE(QmfCfgValidName(nullptr));
}

} // namespace
