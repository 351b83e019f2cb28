// ssi-edit: sets one string value at the root of a system file: fetches the file with a lock,
// edits it and stores it back, releasing the lock.
//
//   QUILLMOR_PASSWORD=... ssi-edit [-m MODULE] HOST USER FILE NAME TEXT
//
// MODULE is the server module by name (default System). Exit codes: 0 stored, 1 refused (the
// file does not exist, is locked by another session, the value is not a string, ...), 2 wrong
// command line, 3 no connection.
#include <Quillmor.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Tavrin::QuillmorDotNet;

namespace {

struct Options
{
    ModuleType Module = ModuleType::System;
    std::string Host, User, File, Name, Text;
};

bool Parse(int argc, char** argv, Options& O)
{
    int i = 1;
    if (argc > 2 && std::string(argv[1]) == "-m") {
        const auto ModuleP = ModuleTypeFromName(argv[2]);
        if (!ModuleP) return false;
        O.Module = *ModuleP;
        i = 3;
    }
    if (argc - i != 5) return false;
    O.Host = argv[i];
    O.User = argv[i + 1];
    O.File = argv[i + 2];
    O.Name = argv[i + 3];
    O.Text = argv[i + 4];
    return true;
}

// The value NAME at the root, made when missing.
void SetRootString(CfgFile& File, const std::string& Name, const std::string& Text)
{
    const std::unique_ptr<CfgNode> RootP = File.Root();
    std::unique_ptr<CfgValue> ValueP = RootP->GetValue(Name);
    if (!ValueP) ValueP = RootP->AddValue(Name);
    ValueP->SetString(Text);
}

int Edit(const Options& O, const char* PasswordP)
{
    SsiClient Client(O.Host, O.User, PasswordP, O.Module, TransportType::Tcp);
    try {
        Client.ConnectAndWait(20000);
    } catch (const GeneralException& E) {
        std::fprintf(stderr, "ssi-edit: %s\n", E.what());
        return 3;
    }
    const std::unique_ptr<CfgFile> FileP = Client.GetFile(O.File, true);
    std::printf("fetched %s, data version %lld, locked\n", O.File.c_str(),
                static_cast<long long>(FileP->DataVersion()));
    try {
        SetRootString(*FileP, O.Name, O.Text);
        Client.PutFile(FileP.get(), true);
    } catch (const Exception&) {
        // Nothing was stored: the lock is given back rather than left to the session's end.
        Client.ReleaseFile(O.File);
        throw;
    }
    std::printf("stored %s with %s=\"%s\", released\n", O.File.c_str(), O.Name.c_str(),
                O.Text.c_str());
    Client.Disconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options O;
    if (!Parse(argc, argv, O)) {
        std::fprintf(stderr, "usage: ssi-edit [-m MODULE] HOST USER FILE NAME TEXT\n"
                             "       (the password comes from QUILLMOR_PASSWORD)\n");
        return 2;
    }
    const char* PasswordP = std::getenv("QUILLMOR_PASSWORD");
    if (!PasswordP) {
        std::fprintf(stderr, "ssi-edit: set QUILLMOR_PASSWORD\n");
        return 2;
    }
    QuillmorFramework::StartFramework();
    int Exit = 1;
    try {
        Exit = Edit(O, PasswordP);
    } catch (const Exception& E) {
        std::fprintf(stderr, "ssi-edit: %s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Exit;
}
