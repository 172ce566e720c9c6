#include <gtest/gtest.h>

#include "core/text/file_io.h"
#include "testhost.h"

using testhost::TempDir;

namespace {

// A file another program holds open with the given sharing.
struct HeldFile {
    HANDLE h;
    HeldFile(const std::wstring& path, DWORD access, DWORD share)
        : h(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

// A write that cannot finish leaves the old file as it was, says which step
// failed and why, and leaves nothing behind but what was there.
TEST(FileIo, AFailedReplaceKeepsTheOldFileAndSaysWhere) {
    TempDir dir;
    const std::wstring target = dir / L"color.ini";
    const std::string old = "[Colors]\r\nBackColor=1\r\n";

    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> obstruct;
        FileWriteStep step;
    };
    const Case cases[] = {
        // The host holds its file open for reading: the move over it fails.
        {"target held open", [&] {
             auto held = std::make_shared<HeldFile>(target, GENERIC_READ, FILE_SHARE_READ);
             EXPECT_NE(held->h, INVALID_HANDLE_VALUE);
             return std::shared_ptr<void>(held);
         },
         FileWriteStep::Move},
        // No new file can be made in the folder under the temporary name.
        {"folder takes no new file", [&] {
             EXPECT_TRUE(CreateDirectoryW((target + kWriteTempSuffix).c_str(), nullptr));
             return std::shared_ptr<void>(nullptr, [&](void*) { RemoveDirectoryW((target + kWriteTempSuffix).c_str()); });
         },
         FileWriteStep::Temporary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testhost::WriteBytes(target, old));
        const std::vector<std::wstring> before = testhost::FolderFiles(dir.path());
        {
            const std::shared_ptr<void> obstruction = c.obstruct();
            const FileWriteResult r = ReplaceWholeFile(target, "[Colors]\r\nBackColor=2\r\n");
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.failed, c.step);
            EXPECT_NE(r.error, 0u);
            EXPECT_EQ(testhost::ReadBytes(target), old);
        }
        EXPECT_EQ(testhost::FolderFiles(dir.path()), before);
    }
    // Unobstructed, the same write goes through.
    EXPECT_TRUE(ReplaceWholeFile(target, "new").ok());
    EXPECT_EQ(testhost::ReadBytes(target), "new");
    EXPECT_EQ(testhost::FolderFiles(dir.path()), std::vector<std::wstring>{L"color.ini"});
}

// A new file never replaces one that is there (however it got there).
TEST(FileIo, ANewFileNeverReplacesOne) {
    TempDir dir;
    const std::wstring target = dir / L"Theme.json";
    ASSERT_TRUE(testhost::WriteBytes(target, "mine"));
    const FileWriteResult r = WriteNewWholeFile(target, "imported", L".import-tmp");
    EXPECT_EQ(r.failed, FileWriteStep::Move);
    EXPECT_EQ(testhost::ReadBytes(target), "mine");
    EXPECT_EQ(testhost::FolderFiles(dir.path()), std::vector<std::wstring>{L"Theme.json"});
    EXPECT_TRUE(WriteNewWholeFile(dir / L"Other.json", "imported", L"").ok());
    EXPECT_EQ(testhost::ReadBytes(dir / L"Other.json"), "imported");
    EXPECT_EQ(testhost::FolderFiles(dir.path()).size(), 2u) << "a temporary file left behind";
}

// Reads tell a missing file (no failure) from one that cannot be read, and
// a file being written is read or refused as the caller asks.
TEST(FileIo, ReadsSayWhyNot) {
    TempDir dir;
    const std::wstring file = dir / L"t.json";
    ASSERT_TRUE(testhost::WriteBytes(file, std::string("{\0}", 3)));

    const WholeFile missing = ReadWholeFile(dir / L"none.json");
    EXPECT_TRUE(!missing.ok && missing.missing);
    EXPECT_EQ(ProbePath(dir / L"none.json"), PathKind::Missing);
    EXPECT_EQ(ProbePath(dir.path()), PathKind::Folder);
    EXPECT_TRUE(IsPathTaken(dir.path()));
    EXPECT_FALSE(IsExistingFile(dir.path()));
    EXPECT_TRUE(IsExistingFile(file));

    EXPECT_EQ(ReadWholeFile(file).bytes, std::string("{\0}", 3));
    EXPECT_EQ(ReadWholeFile(file, ReadSharing::BesideWriters, 2).error, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    {
        HeldFile writer(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_TRUE(ReadWholeFile(file, ReadSharing::BesideWriters).ok);
        const WholeFile refused = ReadWholeFile(file, ReadSharing::ReadersOnly);
        EXPECT_TRUE(!refused.ok && !refused.missing);
        EXPECT_EQ(refused.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    HeldFile locked(file, GENERIC_READ, 0);
    const WholeFile held = ReadWholeFile(file);
    EXPECT_TRUE(!held.ok && !held.missing && held.bytes.empty());
}
