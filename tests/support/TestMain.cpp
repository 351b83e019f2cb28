// Test entry point: death tests fork and re-run the binary, which is safe with our threads.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int Result = RUN_ALL_TESTS();
    // CTest runs one test per process through a filter: a filter that matches nothing must fail
    // rather than pass with nothing run.
    if (Result == 0 && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matched the filter\n");
        return 1;
    }
    return Result;
}
