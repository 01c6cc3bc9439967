/*
 * Starts GoogleTest and installs the shared services before tests run.
 */
#include <gtest/gtest.h>

#include "Support/TestServices.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ZellTest::InstallTestServices();
    return RUN_ALL_TESTS();
}
