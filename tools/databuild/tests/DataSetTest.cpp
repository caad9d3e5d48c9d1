#include <gtest/gtest.h>

#include <filesystem>

TEST(DataSet, TheBuildHasADataFolder)
{
    EXPECT_TRUE(std::filesystem::is_directory("data"));
}
