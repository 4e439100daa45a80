// The Win32 input mapping: characters between UTF-16 and the kit's 8-bit text.
#include "gui/win32/Win32Input.h"

#include <gtest/gtest.h>

namespace
{

TEST(Win32Input, EveryPrintableKitCharacterSurvivesTheTripThroughUtf16)
{
    for (int b = 1; b < 256; ++b)
    {
        SCOPED_TRACE(b);
        const char text[2] = {char(b), 0};
        const std::wstring wide = Win32Input::widen(text);
        ASSERT_EQ(wide.size(), 1u);
        const int32_t back = Win32Input::kitCharacter(wide[0]);
        // Control characters (and the code page's five unused bytes, which stand for C1 controls) are not
        // typed; everything else comes back as the same byte.
        const bool control = b < 32 || b == 127 || (wide[0] >= 0x80 && wide[0] < 0xA0);
        EXPECT_EQ(back, control ? 0 : b);
    }
    EXPECT_EQ(Win32Input::kitCharacter(0x20AC), 0x80); // the euro sign
    EXPECT_EQ(Win32Input::kitCharacter(0x0153), 0x9C);
    EXPECT_EQ(Win32Input::kitCharacter(0x4E00), 0); // not in the code page
    EXPECT_EQ(Win32Input::kitCharacter(0xD83D), 0); // half of a surrogate pair
}

} // namespace
