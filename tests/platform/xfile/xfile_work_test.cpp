// Tests of the work a .x load counts against its budget: data objects parsed or skipped (a file of
// a few bytes per object can hold tens of millions), and a load whose budget was stopped ends as
// Cancelled. The files are made in memory by the tests.
#include "tests/support/xfile_test_support.h"

#include "platform/core/load_budget.h"
#include "platform/xfile/xfile_document.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* const kTriangle = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";

TEST(XFileWork, ManyEmptyObjectsAreRefusedAsTooMuchWorkOnceTheStepsAreSpent)
{
    std::string file = std::string("xof 0303txt 0032\n") + kTriangle;
    for (int i = 0; i < 200000; ++i)
        file += "Frame{}\n";
    platform::LoadBudget budget(std::uint64_t{1} << 30, std::uint64_t{1} << 20);
    platform::LoadBudgetScope scope(budget);
    platform::XMesh mesh;
    platform::Failure failure;
    EXPECT_FALSE(test::Load(file, mesh, failure));
    EXPECT_EQ(failure.kind, platform::FailureKind::TooLarge) << failure.reason;
    EXPECT_EQ(failure.reason.rfind("too much work: ", 0), 0u) << failure.reason;
    EXPECT_NE(failure.reason.find("the limit is 1,048,576"), std::string::npos) << failure.reason;
    EXPECT_GT(budget.StepsSpent(), std::uint64_t{1} << 20);
    EXPECT_EQ(mesh.VertexCount(), 0u);
}

TEST(XFileWork, ALoadWhoseBudgetWasStoppedEndsAsCancelled)
{
    const std::string file = std::string("xof 0303txt 0032\n") + kTriangle;
    platform::LoadBudget budget(std::uint64_t{1} << 30, std::uint64_t{1} << 20);
    platform::LoadBudgetScope scope(budget);
    platform::XMesh mesh;
    platform::Failure failure;
    ASSERT_TRUE(test::Load(file, mesh, failure)) << failure.reason;
    EXPECT_GT(budget.StepsSpent(), 0u);
    budget.Cancel();
    EXPECT_FALSE(test::Load(file, mesh, failure));
    EXPECT_EQ(failure.kind, platform::FailureKind::Cancelled) << failure.reason;
    EXPECT_EQ(mesh.VertexCount(), 0u);
}

TEST(XFileWork, TheStandardTemplatesAreReadWholeWhenTheFirstLoadOfTheProcessWasStopped)
{
    // ctest runs each test in a process of its own, so this is the process's first read of them.
    platform::LoadBudget budget(std::uint64_t{1} << 30, std::uint64_t{1} << 20);
    budget.Cancel();
    platform::LoadBudgetScope scope(budget);
    const platform::XDocument& standard = platform::StandardTemplates();
    EXPECT_GT(standard.templates.size(), 20u);
    EXPECT_EQ(budget.Reserved(), 0u);
}

} // namespace
