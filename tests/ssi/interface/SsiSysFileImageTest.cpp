// System files through put requests and file answers: encode, send, receive into the factory's
// process buffer, read the answer, decode.
#include "Interface/SsiSysFileImage.h"
#include "Interface/CSsiPduFactory.h"
#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/QmfResultCodes.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using QmTest::ParseFrame;
using QmTest::PduWireBytes;

// Carries a small system file through encoding, a put request, a file answer and decoding, then
// checks the codes of failed conversions. The bytes parsed from the request's frame become the
// out-of-line data of an answer made by the factory, so both directions are tested without a
// connection. SystemFile builds a new file on each call, which leaves the tests independent.
TQmfRef<CQmfCfgFile> SystemFile()
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("system", 1, 2, 3);
    CQmfCfgNode* NodeP = FileP->Root()->AddChild("computer", 4, 0);
    *NodeP->AddValue("Name") = "host-a";
    return FileP;
}

TEST(SsiSysFileImage, PutImageComesBackThroughAFileAnswer)
{
    TQmfRef<CTriOda> ImageP;
    ASSERT_EQ(SsiEncodeSysFile(SystemFile(), &ImageP), 0u);
    ASSERT_NE(dynamic_cast<CQmfProcBufOda*>(ImageP.Get()), nullptr);
    TQmfRef<CTriPdu> PutP(new CSsiPdu_Req_FilPut(1, ImageP, DummyArg{}, 0));
    const auto Sent = ParseFrame(PduWireBytes(*PutP));
    ASSERT_TRUE(Sent);
    ASSERT_EQ(Sent->Oda.size(), ImageP->Used());

    // The server answers with the same image; the client receives it into a process buffer.
    CSsiPduFactory Factory(nullptr);
    // The answer is created with four bytes of encoded data and room for the image; both are
    // filled before Decode reads them.
    TQmfRef<CTriPdu> RspP = Factory.NewPdu(0x4083, 4, uint32_t(Sent->Oda.size()), nullptr);
    ASSERT_NE(RspP, nullptr);
    std::memset(RspP->EncDataP(), 0, 4);
    std::memcpy(RspP->OdaP()->DataP(), Sent->Oda.data(), Sent->Oda.size());
    ASSERT_TRUE(RspP->Decode(nullptr, 0));

    TQmfRef<CQmfProcBuf> BufP;
    ASSERT_EQ(SsiAnswerFile(0, RspP, &BufP), 0u);
    TQmfRef<CQmfCfgFile> FileP;
    ASSERT_EQ(SsiDecodeSysFile(BufP, &FileP), 0u);
    // The ASSERT checks end the test before a null pointer is followed.
    ASSERT_NE(FileP, nullptr);
    CQmfCfgNode* NodeP = FileP->Root()->GetChild("computer", 4);
    ASSERT_NE(NodeP, nullptr);
    ASSERT_NE(NodeP->GetValue("Name"), nullptr);
    const char* NameP = nullptr;
    ASSERT_EQ(NodeP->GetValue("Name")->Get(&NameP), 0u);
    EXPECT_STREQ(NameP, "host-a");
}

TEST(SsiSysFileImage, FailuresGiveTheirCodes)
{
    // The reference starts out filled, so the check for null proves that a failed encode clears
    // it.
    TQmfRef<CTriOda> ImageP(new CQmfProcBufOda(1));
    EXPECT_EQ(SsiEncodeSysFile(nullptr, &ImageP), 0xFFFFFFFFu);
    EXPECT_EQ(ImageP, nullptr);

    ASSERT_EQ(SsiEncodeSysFile(SystemFile(), &ImageP), 0u);
    TQmfRef<CQmfProcBuf> BufP = dynamic_cast<CQmfProcBufOda*>(ImageP.Get())->ProcBufP();
    // Flipping every bit of the first byte spoils the image; a byte of 0xDA, say, becomes 0x25.
    BufP->DataP()[0] ^= 0xFF;
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("old", 0, 0, 0));
    EXPECT_EQ(SsiDecodeSysFile(BufP, &FileP), QmfRc::InvalidImage);
    EXPECT_EQ(FileP, nullptr);

    // The same flip restores the byte. Without it the next decode would fail for the old damage
    // and not for the missing three bytes.
    BufP->DataP()[0] ^= 0xFF;
    BufP->Used(BufP->Used() - 3);
    EXPECT_NE(SsiDecodeSysFile(BufP, &FileP), 0u) << "a cut image";
    EXPECT_EQ(FileP, nullptr);
}

} // namespace
