// Provisioning records as qmcli shows and reads them: JSON and text from the descriptions, with
// secrets masked; records read from configuration text; field values from the command line.
#include "qmcli/dpi/DpiRecordForms.h"
#include "Interface/DpiRecords.h"
#include "Qmf/CQmfCfgFile.h"
#include "qmcli/CliError.h"
#include "qmcli/dpi/DpiCall.h"
#include "support/CfgTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Gives a view of the record, not a copy, so the record must outlive the pointer.
template <typename RecordT> const uint8_t* Bytes(const RecordT& Record)
{
    return reinterpret_cast<const uint8_t*>(&Record);
}

// Starts from a zeroed record, so the text form can leave out what is not set here. The values are
// picked for their edge cases: an unprintable character, a number with its top bit set, and flags
// that are only partly named.
DpiDevice Smith()
{
    DpiDevice D{};
    D.DeviceId = 7;
    std::strcpy(D.LastName, "Smith\x1b");
    D.IsAddr[0] = 0x80000005;
    D.IsAddr[1] = 9;
    // The field holds bytes, not a terminated string, so just the two characters are copied and
    // the rest stays zero.
    std::memcpy(D.OtaPrgPw, "12", 2);
    D.MaxIbLen = 300;
    // Bit 0x2 is named Fixed, while 0x8000000 has no name and must still appear in the text.
    D.Flags = 0x8000002;
    D.Mode = 1;
    return D;
}

// Follows the same record through masked and open output, then checks signed numbers and nested
// arrays.
TEST(DpiRecordForms, RecordsAsJsonFollowTheirDescriptionsAndMaskSecrets)
{
    const DpiDevice D = Smith();
    const nlohmann::json Masked = DpiRecordJson(DpiDevice::Layout, Bytes(D), false);
    EXPECT_EQ(Masked["DeviceId"], 7);
    // JSON keeps the control character as it is; only the text form below writes it out as an
    // escape.
    EXPECT_EQ(Masked["LastName"], "Smith\x1b");
    EXPECT_EQ(Masked["IsAddr"][0], 0x80000005u);
    EXPECT_EQ(Masked["IsAddr"].size(), 16u);
    EXPECT_EQ(Masked["MaxIbLen"], 300);
    // The mask has eight asterisks although two bytes are set, so it doesn't show the length. A
    // secret that is all zeros gives an empty string, which tells a reader that none is set.
    EXPECT_EQ(Masked["OtaPrgPw"], "********");
    EXPECT_EQ(Masked["OtaRelPw"], "");
    EXPECT_FALSE(Masked.contains("Reserved"));
    // The last argument turns masking off. The secret then appears as hex over its full ten bytes,
    // trailing zeros included: 20 digits.
    EXPECT_EQ(DpiRecordJson(DpiDevice::Layout, Bytes(D), true)["OtaPrgPw"], "31320000000000000000");

    DpiMonitorDev M{};
    M.Baseline = -5;
    // -128 is the lowest value of a signed byte; read as unsigned it would come out as 128.
    M.Samples[1] = -128;
    const nlohmann::json Monitor = DpiRecordJson(DpiMonitorDev::Layout, Bytes(M), false);
    EXPECT_EQ(Monitor["Baseline"], -5);
    EXPECT_EQ(Monitor["Samples"][1], -128);

    DpiScanGroup S{};
    // 0x8123 has bit 15 set, so reading it as a signed 16-bit number would make it negative.
    S.Zod[2].Spid = 0x8123;
    EXPECT_EQ(DpiRecordJson(DpiScanGroup::Layout, Bytes(S), false)["Zod"][2]["Spid"], 0x8123);
}

TEST(DpiRecordForms, RowsAsTextLeaveOutZerosAndShowKeysOnALine)
{
    const DpiDevice D = Smith();
    DpiScanGroup S{};
    S.ScanGroupId = 4;
    S.Zod[2].Zone = 3;
    const nlohmann::json Devices = {{"record", "DpiDevice"},
                                    {"rows",
                                     {DpiRecordJson(DpiDevice::Layout, Bytes(D), false),
                                      DpiRecordJson(DpiDevice::Layout, Bytes(D), false)}}};
    std::ostringstream Out;
    DpiPrintRows(Out, Devices);
    // Lines follow the record's layout, not the order in which Smith sets the fields. Arrays end
    // at their last nonzero element, so 2 of the 16 addresses are shown. Flags give the number,
    // then the known names, then the unnamed bits in hex.
    const std::string Block =
        "DeviceId: 7\nLastName: Smith\\x1B\nFlags: 134217730 (Fixed, 0x8000000)\n"
        "IsAddr: 2147483653 9\nOtaPrgPw: ********\nMaxIbLen: 300\nMode: 1 (DevModeType_StandBy)\n";
    // A blank line separates two records; none follows the last.
    EXPECT_EQ(Out.str(), Block + "\n" + Block);
    std::ostringstream Scan;
    DpiPrintRows(Scan, {{"record", "DpiScanGroup"},
                        {"rows", {DpiRecordJson(DpiScanGroup::Layout, Bytes(S), false)}}});
    // A field inside a nested array is printed with its full path, and elements that are all zero
    // are left out, so index 2 appears alone.
    EXPECT_EQ(Scan.str(), "ScanGroupId: 4\nZod[2].Zone: 3\n");

    // Key records are printed as bare values on one line, without field names.
    DpiU32AndNameKey K{5, "alerts"};
    std::ostringstream Keys;
    DpiPrintRows(Keys, {{"record", "DpiU32AndNameKey"},
                        {"rows", {DpiRecordJson(DpiU32AndNameKey::Layout, Bytes(K), false)}}});
    EXPECT_EQ(Keys.str(), "5 alerts\n");
    std::ostringstream None;
    DpiPrintRows(None, {{"record", "DpiDevice"}, {"rows", nlohmann::json::array()}});
    EXPECT_EQ(None.str(), "no rows\n");
}

TEST(DpiRecordForms, ARecordIsReadFromConfigurationValuesAndNodes)
{
    // CfgHead leaves a brace open that each text here closes. IsAddr[3] addresses a single
    // element, and the binary value is a list of hex bytes, so 31 32 becomes the characters 1 and
    // 2.
    TQmfRef<CQmfCfgFile> FileP =
        CfgFromText(CfgHead() + "u32 DeviceId=7; string LastName=\"Smith\"; u32 IsAddr[3]=9;\n"
                                "binary OtaPrgPw=31 32;\n}\n");
    DpiDevice D{};
    DpiRecordFromCfg(*FileP->Root(), DpiDevice::Layout, reinterpret_cast<uint8_t*>(&D));
    EXPECT_EQ(D.DeviceId, 7u);
    EXPECT_STREQ(D.LastName, "Smith");
    EXPECT_EQ(D.IsAddr[3], 9u);
    EXPECT_EQ(D.OtaPrgPw[1], '2');

    // An array of structures is filled by a node with an index, whose values are the fields of
    // that element.
    TQmfRef<CQmfCfgFile> ScanP =
        CfgFromText(CfgHead() + "u32 ScanGroupId=4; node Zod[2] { u32 Zone=3; }\n}\n");
    DpiScanGroup S{};
    DpiRecordFromCfg(*ScanP->Root(), DpiScanGroup::Layout, reinterpret_cast<uint8_t*>(&S));
    EXPECT_EQ(S.Zod[2].Zone, 3);

    // Most limits are tested one step too far: index 16 of 16 elements, 65536 for a 16-bit field,
    // and 16 characters where the terminating NUL leaves room for 15. Reserved is refused like an
    // unknown name, in line with its absence from the JSON.
    const struct
    {
        std::string Text;
        std::string Message;
    } Faults[] = {
        {"u32 Colour=1;", "DpiDevice Colour: no such field"},
        {"u32 IsAddr[16]=1;", "DpiDevice IsAddr: index beyond the field"},
        {"u32 MaxIbLen=65536;", "DpiDevice MaxIbLen: not from 0 to 65535"},
        {"string LastName=\"0123456789abcdef\";", "DpiDevice LastName: longer than 15 characters"},
        {"string DeviceId=\"7\";", "DpiDevice DeviceId: not a number"},
        {"u32 Reserved=1;", "DpiDevice Reserved: no such field"},
    };
    for (const auto& F : Faults) {
        TQmfRef<CQmfCfgFile> BadP = CfgFromText(CfgHead() + F.Text + "\n}\n");
        DpiDevice B{};
        // The exception is caught by hand so that its text can be compared. Without the
        // ADD_FAILURE a text that is wrongly accepted would pass unnoticed.
        try {
            DpiRecordFromCfg(*BadP->Root(), DpiDevice::Layout, reinterpret_cast<uint8_t*>(&B));
            ADD_FAILURE() << F.Text << ": accepted";
        } catch (const CCliError& E) {
            EXPECT_EQ(std::string(E.what()), F.Message);
        }
    }
}

TEST(DpiRecordForms, FieldValuesFromTheCommandLineMustFitTheirFields)
{
    // The lookup result is dereferenced unchecked, so the name must be one that the layout knows.
    const auto Field = [](const char* NameP) { return *DpiDevice::Layout.Field(NameP); };
    // The result is the field's complete memory image. The expected bytes have the low byte first,
    // as on a little-endian host.
    EXPECT_EQ(DpiParseField(DpiDevice::Layout, Field("DeviceId"), "0x10"),
              (std::vector<uint8_t>{16, 0, 0, 0}));
    EXPECT_EQ(DpiParseField(DpiDevice::Layout, Field("LastName"), "Al")->size(), 16u);
    const std::optional<std::vector<uint8_t>> IsAddr =
        DpiParseField(DpiDevice::Layout, Field("IsAddr"), "1,2");
    ASSERT_TRUE(IsAddr);
    // Each address takes four bytes, so the second begins at index 4. The 14 not given are filled
    // with zeros up to 64 bytes.
    EXPECT_EQ((*IsAddr)[4], 2);
    EXPECT_EQ(IsAddr->size(), 64u);
    // Secrets are given as hex digits, two for each byte, and padded with zeros to the field's ten
    // bytes.
    EXPECT_EQ(DpiParseField(DpiDevice::Layout, Field("OtaPrgPw"), "3132"),
              (std::vector<uint8_t>{0x31, 0x32, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(
        DpiParseField(DpiMonitorDev::Layout, *DpiMonitorDev::Layout.Field("Baseline"), "-128"),
        (std::vector<uint8_t>{0x80}));
    // Each text must give no value at all, not a shortened one. The 33 commas separate 34 items
    // where 16 fit, 313 has half a byte, and the longer hex text makes 11 bytes for a field of
    // ten. Sideways spoils the whole list even though Fixed is a valid name.
    for (const auto& [NameP, Text] :
         std::vector<std::pair<const char*, std::string>>{{"DeviceId", "4294967296"},
                                                          {"DeviceId", "-1"},
                                                          {"DeviceId", "seven"},
                                                          {"MaxIbLen", "65536"},
                                                          {"LastName", "0123456789abcdef"},
                                                          {"IsAddr", std::string(33, ',')},
                                                          {"OtaPrgPw", "313"},
                                                          {"OtaPrgPw", "3132333435363738393031"},
                                                          {"Mode", "Granted"},
                                                          {"Flags", "Fixed,Sideways"}})
        EXPECT_FALSE(DpiParseField(DpiDevice::Layout, Field(NameP), Text)) << NameP << " " << Text;
    // Flag, state and type fields also take the names of their enumerations.
    EXPECT_EQ(DpiParseField(DpiDevice::Layout, Field("Mode"), "devmodetype_deny"),
              (std::vector<uint8_t>{2}));
    // Names in a list are combined bit by bit: Fixed is 0x2 and SyncHix is 0x8, which makes 0xA.
    EXPECT_EQ(DpiParseField(DpiDevice::Layout, Field("Flags"), "Fixed,SyncHix"),
              (std::vector<uint8_t>{0xA, 0, 0, 0}));
    // The hint is built from the field's width and, where it has one, its enumeration: one byte
    // gives the range 0 to 255, followed by the names.
    EXPECT_EQ(DpiFieldExpects(DpiDevice::Layout, Field("Mode")),
              "a number from 0 to 255 or one of DevModeType_Grant, DevModeType_StandBy, "
              "DevModeType_Deny, DevModeType_Disposed");
    EXPECT_EQ(DpiFieldExpects(DpiDevice::Layout, Field("IsAddr")),
              "up to 16 numbers from 0 to 4294967295, separated by commas");
}

} // namespace
