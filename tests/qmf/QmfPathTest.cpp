// Directory path creation in a temporary directory, and path termination.
#include "Qmf/QmfPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Runs QmfCreatePath against a private directory that SetUp makes and TearDown deletes around each
// fixture test, so that directories left by one test cannot satisfy another. Path joins a relative
// name to that root, and the tests compare the returned result with what the file system then
// holds. Path termination works on a character buffer alone and is therefore tested without the
// fixture.
class QmfPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string Template = (fs::temp_directory_path() / "qmfpath.XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer; afterwards Template holds the real name.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        m_Root = Template;
    }
    void TearDown() override
    {
        std::error_code Ec;
        // The error_code overloads store a failure in Ec instead of throwing out of the cleanup.
        fs::permissions(m_Root, fs::perms::owner_all, fs::perm_options::add, Ec);
        fs::remove_all(m_Root, Ec);
    }
    std::string Path(const std::string& Rel) const { return m_Root + "/" + Rel; }

    std::string m_Root;
};

TEST_F(QmfPathTest, CreatesEveryMissingDirectory)
{
    // Order matters for "b/c/d/e", which extends the tree made by "b/c/d"; "e/f/" and "g//h" cover
    // a trailing and a doubled separator.
    for (const char* Rel : {"a", "b/c/d", "e/f/", "g//h", "b/c/d/e"}) {
        EXPECT_TRUE(QmfCreatePath(Path(Rel).c_str())) << Rel;
        EXPECT_TRUE(fs::is_directory(Path(Rel))) << Rel;
    }
    // Existing prefixes and an existing whole path are fine.
    EXPECT_TRUE(QmfCreatePath(Path("b/c/x/y").c_str()));
    EXPECT_TRUE(fs::is_directory(Path("b/c/x/y")));
    EXPECT_TRUE(QmfCreatePath(Path("b/c/x/y").c_str()));
    EXPECT_TRUE(QmfCreatePath(m_Root.c_str()));
    EXPECT_TRUE(QmfCreatePath("/"));
}

TEST_F(QmfPathTest, RelativePathsStartAtTheWorkingDirectory)
{
    const fs::path Saved = fs::current_path();
    // The working directory belongs to the whole process, so it is restored before the result is
    // checked with an absolute path.
    fs::current_path(m_Root);
    EXPECT_TRUE(QmfCreatePath("rel/sub"));
    fs::current_path(Saved);
    EXPECT_TRUE(fs::is_directory(Path("rel/sub")));
}

TEST_F(QmfPathTest, RefusesWhatCannotBecomeADirectory)
{
    std::ofstream(Path("file")) << "x";
    EXPECT_FALSE(QmfCreatePath(Path("file").c_str()));     // the last component is a file
    EXPECT_FALSE(QmfCreatePath(Path("file/sub").c_str())); // a file in the way
    EXPECT_FALSE(QmfCreatePath(nullptr));
    EXPECT_FALSE(QmfCreatePath(""));

    // The working copy holds 299 characters; longer paths are refused before anything is made.
    std::string Fits = Path("long");
    // A slash at each multiple of 40 keeps the added components to 39 characters, so only the
    // total length can cause a refusal, not the file system's limit on a single name.
    while (Fits.size() < QmfMaxCreatePath - 1)
        Fits += (Fits.size() % 40 == 0) ? '/' : 'n';
    EXPECT_TRUE(QmfCreatePath(Fits.c_str()));
    // Without this removal the last check would find the tree made by the accepted path.
    fs::remove_all(Path("long"));
    EXPECT_FALSE(QmfCreatePath((Fits + "n").c_str()));
    EXPECT_FALSE(fs::exists(Path("long")));
}

// Denied creation of the last component fails. Run in a child that drops root rights, which
// would otherwise override the permissions.
TEST_F(QmfPathTest, DeniedLastComponentFails)
{
    // mkdtemp grants access to the owner only; a child running under another user id must still be
    // able to reach "locked".
    fs::permissions(m_Root, fs::perms::all);
    fs::create_directory(Path("locked"));
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const std::string Target = Path("locked/new");
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // _exit ends the child without returning into the test framework, whose TearDown would
        // delete the directory the parent still uses.
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        ::_exit(QmfCreatePath(Target.c_str()) ? 1 : 0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: reported success, 3: could not drop root rights";
    EXPECT_FALSE(fs::exists(Target));
}

TEST(QmfPath, TerminatePathAppendsOneSeparator)
{
    struct Case
    {
        const char *In, *Out;
    };
    // The empty path stays empty, since an added separator would turn it into the root directory.
    for (const Case& C : {Case{"dir", "dir/"}, Case{"dir/", "dir/"}, Case{"/", "/"},
                          Case{"a/b", "a/b/"}, Case{"", ""}}) {
        char Buf[16];
        std::strcpy(Buf, C.In);
        QmfTerminatePath(Buf);
        EXPECT_STREQ(Buf, C.Out) << '"' << C.In << '"';
    }
}

} // namespace
