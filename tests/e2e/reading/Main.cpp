/*
 * Initialises Google Test, registers the shared GUI environment, then runs every test.
 */
#include "GuiEnvironment.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return RUN_ALL_TESTS();
}
