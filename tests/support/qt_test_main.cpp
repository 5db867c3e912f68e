// GoogleTest entry point for widget tests: one QApplication for the whole run.
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Each test starts with an empty state folder of its own below the one it was started with: a
// firmware write one test (or an earlier run) leaves in the flash journal is not followed up in
// another.
class StateFolderPerTest final : public ::testing::EmptyTestEventListener {
  public:
    explicit StateFolderPerTest(std::string base) : base_(std::move(base)) {}
    void OnTestStart(const ::testing::TestInfo& test) override {
        const std::string folder = base_ + "/" + test.test_suite_name() + "." + test.name();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }

  private:
    std::string base_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // CTest gives the window tests data and state folders of their own. Where none is given (the
    // other widget tests, or a test run by hand), temporary ones keep backups and the flash
    // journal out of the user's own folders.
    std::filesystem::path scratch;
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] == '/')
            continue;
        if (scratch.empty())
            scratch = std::filesystem::temp_directory_path() /
                      ("torvik-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch / name);
        ::setenv(name, (scratch / name).c_str(), 1);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new StateFolderPerTest(std::getenv("XDG_STATE_HOME")));
    const int status = RUN_ALL_TESTS();
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    return status;
}
