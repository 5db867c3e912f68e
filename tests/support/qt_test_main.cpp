// GoogleTest entry point for widget tests: one QApplication for the whole run.
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    if (const char* base = std::getenv("XDG_STATE_HOME"); base != nullptr && base[0] == '/')
        ::testing::UnitTest::GetInstance()->listeners().Append(new StateFolderPerTest(base));
    return RUN_ALL_TESTS();
}
