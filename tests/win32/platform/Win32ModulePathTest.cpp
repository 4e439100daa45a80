/*
 * Checks which module the platform layer reports as its own, comparing with what Windows says
 * about the program and kernel32.dll. The kept handle is shared by the whole process: one test
 * needs it unset, so the other clears it after use.
 */
#include "platform/ModulePath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace
{
// The lambda takes unsigned char because std::tolower is undefined for negative values.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The size test comes first, since the subtraction would wrap for a text shorter than the ending.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Linked into the test program, this code's module is the program itself.
TEST(Win32ModulePath, WithoutAKeptHandleTheModuleHoldingThisCodeAnswers)
{
    ASSERT_EQ(platform::moduleHandle(), static_cast<void*>(GetModuleHandleA(nullptr)));
    char program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    const std::string name = platform::moduleFileName();
    EXPECT_EQ(name, program);
    EXPECT_TRUE(endsWith(lower(name), ".exe")) << name;
    EXPECT_NE(name.find(':'), std::string::npos) << "a full path: " << name;
}

TEST(Win32ModulePath, TheKeptHandleNamesTheModule)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    platform::setModuleHandle(kernel); // as the plug-in's DllMain does with its own handle
    EXPECT_EQ(platform::moduleHandle(), static_cast<void*>(kernel));
    const std::string name = platform::moduleFileName();
    // Cleared before the checks, so a failing one cannot leave kernel32 behind.
    platform::setModuleHandle(nullptr);
    EXPECT_TRUE(endsWith(lower(name), "\\kernel32.dll")) << name;
    EXPECT_EQ(platform::moduleHandle(), static_cast<void*>(GetModuleHandleA(nullptr)))
        << "nullptr forgets it";
}
} // namespace
