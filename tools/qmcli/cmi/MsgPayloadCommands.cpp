// qmcli flex decode and qmcli spl encrypt|decrypt: the payload codecs on local files, with no
// server. The SPL key comes from a file or an environment variable, never the command line
// (other users of the machine can read a command line).
#include "qmcli/cmi/CmiCommands.h"

#include "Qmf/FlexSuiteSpl.h"
#include "Tavrin/GeneralException.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/LocalFile.h"
#include "qmcli/Password.h"
#include "qmcli/cmi/MsgValueForms.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// Registers the flex and spl command trees and runs them on local bytes. Each subcommand binds its
// options to shared storage that its callbacks capture, so parsed values outlive the function that
// registered them. FLEX decoding reads the file, builds one JSON document and derives the text
// form from that same document. The SPL path loads the key first, then the input, runs the codec
// into a presized buffer and writes the result before it reports. Failures leave as CCliError:
// usage errors for the key, errors tagged with the file name for the data.
constexpr const char DefaultKeyVar[] = "QUILLMOR_SPL_KEY";
// Larger inputs are refused: the codec counts in int.
constexpr size_t MaxSplInput = 16u << 20;

void AddFlexDecode(CLI::App& Flex, CCliContext& Ctx)
{
    // Shared, because the parser writes the path and the callback reads it, both after this
    // function has returned.
    auto PathP = std::make_shared<std::string>();
    auto* Decode = Flex.add_subcommand(
        "decode", "Decode a FLEX suite payload (UAR or BMO): its format, addresses and content");
    Decode->add_option("FILE", *PathP, "The payload's bytes (-: standard input)")->required();
    Ctx.OnSelected(Decode, [&Ctx, PathP] {
        const std::string Bytes = QmcliReadFile(*PathP);
        nlohmann::json Doc;
        try {
            Doc = MsgFlexJson(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
        } catch (const Tavrin::QuillmorDotNet::GeneralException& E) {
            // MsgFlexJson turns missing address lists into empty arrays itself, so what arrives
            // here is a failure to decode the payload, its format or its content.
            throw CCliError(*PathP + ": " + E.what(), {{"file", *PathP}});
        }
        Doc["file"] = *PathP;
        Ctx.Output().Result(Doc, [&](std::ostream& Out) { Out << MsgFlexText(Doc) << '\n'; });
    });
}

// The options of one spl subcommand. An empty KeyFile means that the key comes from the
// environment, an empty KeyVar means DefaultKeyVar, and "-" as Output means standard output.
struct SplArgs
{
    std::string Input;
    std::string Output = "-";
    bool Force = false;
    std::string KeyFile;
    std::string KeyVar;
};

// 34 hexadecimal digits (key id, then the 16 bytes of the AES key), blanks around them
// ignored; a file may instead hold the 17 bytes themselves.
std::optional<FlexSuiteSplKey> ParseKey(const std::string& Given, bool RawAllowed)
{
    // The key is filled through its bytes, so FlexSuiteSplKey must stay a plain 17-byte layout
    // without padding: the key id, then the AES key. Both accepted lengths follow from its size,
    // 17 raw bytes or 2 * 17 = 34 digits.
    FlexSuiteSplKey Key{};
    uint8_t* BytesP = reinterpret_cast<uint8_t*>(&Key);
    // Tested before any trimming, since a raw key may begin or end with a byte such as 0x20 or
    // 0x0A that would count as a blank. Seventeen characters are too few for the hexadecimal form,
    // so the two forms cannot be confused.
    if (RawAllowed && Given.size() == sizeof Key) {
        std::memcpy(BytesP, Given.data(), sizeof Key);
        return Key;
    }
    size_t Start = 0, End = Given.size();
    // The casts matter: std::isspace and std::isxdigit are undefined for negative values, which a
    // plain char can hold.
    while (Start < End && std::isspace(static_cast<unsigned char>(Given[Start])))
        ++Start;
    while (End > Start && std::isspace(static_cast<unsigned char>(Given[End - 1])))
        --End;
    // A file of 34 digits and a line end has 35 characters; the trimming leaves End - Start at 34,
    // which passes. Blanks between digits are not skipped and make the length or a digit wrong.
    if (End - Start != 2 * sizeof Key) return std::nullopt;
    for (size_t i = 0; i < sizeof Key; ++i) {
        const char Pair[3] = {Given[Start + 2 * i], Given[Start + 2 * i + 1], 0};
        // Both characters are checked first because strtoul alone would take a sign or a leading
        // blank: "+5" would read as 5. With the check, "1A" gives 26 and "+5" is refused.
        if (!std::isxdigit(static_cast<unsigned char>(Pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(Pair[1])))
            return std::nullopt;
        BytesP[i] = uint8_t(std::strtoul(Pair, nullptr, 16));
    }
    return Key;
}

// The key, wiped when it goes.
class CSplKey
{
public:
    explicit CSplKey(const SplArgs& A)
    {
        const bool FromFile = !A.KeyFile.empty();
        const std::string Var = A.KeyVar.empty() ? DefaultKeyVar : A.KeyVar;
        // Names where the key came from, for the error text; the key's own text is not put into a
        // message.
        const std::string Source = FromFile ? A.KeyFile : "$" + Var;
        const char* TextP = FromFile ? nullptr : std::getenv(Var.c_str());
        // Only an unset variable ends here. One that is set but empty goes on to ParseKey, which
        // refuses its length of 0.
        if (!FromFile && !TextP)
            throw CCliError::Usage("no SPL key: give --key-file FILE or set " + Var);
        const CSecret Text(FromFile ? QmcliReadFile(A.KeyFile) : std::string(TextP));
        // Raw bytes are allowed from a file only: an environment value ends at its first zero
        // byte, so it could not carry every key.
        const std::optional<FlexSuiteSplKey> KeyP = ParseKey(Text.Text(), FromFile);
        if (!KeyP)
            throw CCliError::Usage(Source + ": an SPL key is 34 hexadecimal digits (key id, then "
                                            "the 16 bytes of the AES key)");
        m_Key = *KeyP;
    }
    ~CSplKey()
    {
        // Written through a volatile pointer, since the compiler may otherwise drop stores to an
        // object that is about to end.
        volatile uint8_t* P = reinterpret_cast<volatile uint8_t*>(&m_Key);
        for (size_t i = 0; i < sizeof m_Key; ++i)
            P[i] = 0;
    }
    CSplKey(const CSplKey&) = delete;
    CSplKey& operator=(const CSplKey&) = delete;

    const FlexSuiteSplKey* Get() const { return &m_Key; }

private:
    FlexSuiteSplKey m_Key{};
};

void RunSpl(CCliContext& Ctx, const SplArgs& A, bool Encrypt)
{
    // Loaded before the input, so that a missing or malformed key is reported without reading the
    // input, which may be standard input.
    const CSplKey Key(A);
    const std::string In = QmcliReadFile(A.Input);
    // Exactly 16777216 bytes still pass; one more is refused.
    if (In.size() > MaxSplInput)
        throw CCliError(A.Input + ": larger than " + std::to_string(MaxSplInput) + " bytes",
                        {{"file", A.Input}});
    const auto* InP = reinterpret_cast<const uint8_t*>(In.data());
    // The codec writes into a buffer of fixed size, so it is made large enough beforehand.
    // Decrypting gets the input's size, which relies on a payload being no longer than the message
    // around it.
    std::string Out(Encrypt ? SplEncryptedLen(In.size()) + 4 : In.size(), '\0');
    auto* OutP = reinterpret_cast<uint8_t*>(Out.data());
    const int Len = Encrypt ? Spl_EncodeMessage(OutP, Out.size(), Key.Get(), InP, In.size())
                            : Spl_DecodeMessage(OutP, Out.size(), Key.Get(), InP, In.size());
    // A negative length is the codec's failure; 0 is a valid result. Throwing here comes before
    // the write, so a failed run leaves the output file alone.
    if (Len < 0)
        throw CCliError(A.Input + (Encrypt ? ": cannot be encrypted"
                                           : ": not an SPL message of this key (its header, "
                                             "length or check sum is wrong)"),
                        {{"file", A.Input}});
    // Cuts the buffer to what the codec produced; without this the unused zero bytes at its end
    // would be written too.
    Out.resize(size_t(Len));
    QmcliWriteFile(A.Output, Out, A.Force, Ctx.Output());
    const nlohmann::json Doc = {{"input", A.Input},
                                {"output", A.Output},
                                {Encrypt ? "encrypted" : "decrypted", true},
                                {"keyId", Key.Get()->KeyId},
                                {"inputBytes", In.size()},
                                {"outputBytes", Out.size()}};
    // With the result on standard output the report is left out, since it would mix with the
    // payload's bytes.
    if (A.Output == "-") return;
    Ctx.Output().Result(Doc, [&](std::ostream& S) {
        S << (Encrypt ? "encrypted " : "decrypted ") << In.size() << " bytes of " << A.Input
          << " into " << Out.size() << " bytes of " << A.Output << " (key id "
          << int(Key.Get()->KeyId) << ")\n";
    });
}

void AddSplCommand(CLI::App& Spl, CCliContext& Ctx, bool Encrypt)
{
    // One SplArgs for each call, so encrypt and decrypt do not share option values.
    auto A = std::make_shared<SplArgs>();
    auto* Command = Spl.add_subcommand(Encrypt ? "encrypt" : "decrypt",
                                       Encrypt ? "Wrap a payload as an SPL message"
                                               : "Unwrap an SPL message: its payload");
    Command->add_option("FILE", A->Input, "The input (-: standard input)")
        ->required()
        ->type_name("FILE");
    Command->add_option("-o,--output", A->Output,
                        "Where the result goes (default -: standard "
                        "output)");
    Command->add_flag("-f,--force", A->Force, "Replace an existing output file");
    auto* KeyFile = Command->add_option("--key-file", A->KeyFile,
                                        "The key: 34 hexadecimal digits (key id, then 16 key "
                                        "bytes), or the 17 bytes themselves");
    // Excluding --key-file means that CSplKey does not have to choose between two given sources; a
    // key file does still win over a default variable that happens to be set.
    Command
        ->add_option("--key-env", A->KeyVar,
                     std::string("The environment variable that holds the key as 34 hexadecimal "
                                 "digits (default ") +
                         DefaultKeyVar + ")")
        ->excludes(KeyFile);
    Ctx.CheckWhenSelected(Command, [&Ctx, A] { Ctx.CheckOutputPath("--output", A->Output); });
    Ctx.OnSelected(Command, [&Ctx, A, Encrypt] { RunSpl(Ctx, *A, Encrypt); });
}

} // namespace

void AddFlexCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Flex = Program.add_subcommand("flex", "FLEX suite payloads: decode");
    // Exactly one subcommand is required, so "flex" alone is a usage error.
    Flex->require_subcommand(1);
    AddFlexDecode(*Flex, Ctx);
}

void AddSplCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Spl = Program.add_subcommand(
        "spl", "SPL-encrypted payloads: encrypt, decrypt (the key from --key-file or the "
               "environment)");
    Spl->require_subcommand(1);
    AddSplCommand(*Spl, Ctx, true);
    AddSplCommand(*Spl, Ctx, false);
}
