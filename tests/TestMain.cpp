// The start of every test program: its seams installed once, before any test runs.
#include "TestSeams.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    platform::InstallSeams(TestProgramSeams());
    return RUN_ALL_TESTS();
}
