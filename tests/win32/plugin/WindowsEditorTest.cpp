// The editor as a Windows host shows it: a child of the host's window at the editor's size, drawn from the
// DLL's own bitmap resources, taking a click on the host's message loop, closed and opened again.
#include "CTestHost.h"
#include "vst/MerlowExtensions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
class WindowsEditor : public testing::Test
{
  protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MerlowTestHostWindow";
        RegisterClassA(&windowClass); // fails harmlessly when an earlier test registered it
        parent = CreateWindowExA(0, "MerlowTestHostWindow", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 700, 500, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        host = std::make_unique<CTestHost>(pluginPath());
        ASSERT_NE(host->effect(), nullptr) << host->loadError();
        host->start();
    }

    void TearDown() override
    {
        host.reset();
        if (parent)
            DestroyWindow(parent);
    }

    // One turn of the host's user-interface loop: its messages, then the editor's idle.
    void hostLoop(int turns = 3)
    {
        for (int i = 0; i < turns; ++i)
        {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            host->dispatch(effEditIdle);
        }
    }

    HWND editorWindow() const { return GetWindow(parent, GW_CHILD); }

    HWND parent = nullptr;
    std::unique_ptr<CTestHost> host;
};
} // namespace

TEST_F(WindowsEditor, OpensAsAChildAtItsSizeAndTakesAClick)
{
    ERect* rect = nullptr;
    ASSERT_EQ(host->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 511);
    EXPECT_EQ(rect->bottom - rect->top, 337);

    ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, parent), 1);
    hostLoop();
    HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindowVisible(child));
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right - client.left, 511);
    EXPECT_EQ(client.bottom - client.top, 337);

    // Safe Mode is on by default; a click on its button turns it off and tells the host.
    ASSERT_FLOAT_EQ(host->getParameter(7), 1.0f);
    const LPARAM where = MAKELPARAM(277, 303);
    PostMessageA(child, WM_LBUTTONUP, 0, where); // queued first, so a tracking loop finds the release
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, where);
    hostLoop();
    EXPECT_FLOAT_EQ(host->getParameter(7), 0.0f);
    bool told = false;
    for (const auto& [index, value] : host->automated)
        told = told || (index == 7 && value == 0.0f);
    EXPECT_TRUE(told);

    host->dispatch(effEditClose);
    hostLoop();
    EXPECT_EQ(editorWindow(), nullptr);

    // Opening again gives a new window; many cycles leave nothing behind.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, parent), 1);
        hostLoop(1);
        ASSERT_NE(editorWindow(), nullptr);
        host->dispatch(effEditClose);
        ASSERT_EQ(editorWindow(), nullptr);
    }
}

TEST_F(WindowsEditor, RendersFromTheLibrarysOwnBitmapResources)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string path =
        std::string(folder) + "merlow-editor-" + std::to_string(GetCurrentProcessId()) + ".png";
    ASSERT_EQ(host->dispatch(effVendorSpecific, kMerlowVendorIndex, kMerlowScreenshot,
                             const_cast<char*>(path.c_str())),
              1);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char header[24] = {};
    const size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    DeleteFileA(path.c_str());
    ASSERT_EQ(read, sizeof header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    const auto word = [&](int at)
    { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    EXPECT_EQ(word(16), 511); // width and height of the image header
    EXPECT_EQ(word(20), 337);
}

TEST_F(WindowsEditor, At200PercentTheChildWindowIsTwiceAsLargeAndClicksLandOnTheSameControls)
{
    // The size is a per-user setting: stored before the plug-in is made, taken away after.
    constexpr const char* kKey = "SOFTWARE\\Vela Plugins\\Limiter (Native)";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    const DWORD percent = 200;
    RegSetValueExA(key, "EditorScale", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&percent), sizeof percent);
    RegCloseKey(key);
    host = std::make_unique<CTestHost>(pluginPath());
    host->start();

    ERect* rect = nullptr;
    ASSERT_EQ(host->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 1022);
    EXPECT_EQ(rect->bottom - rect->top, 674);
    SetWindowPos(parent, nullptr, 0, 0, 1100, 760, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, parent), 1);
    hostLoop();
    HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right - client.left, 1022);
    EXPECT_EQ(client.bottom - client.top, 674);

    ASSERT_FLOAT_EQ(host->getParameter(7), 1.0f);
    const LPARAM where = MAKELPARAM(2 * 277, 2 * 303); // the Safe Mode button at twice its place
    PostMessageA(child, WM_LBUTTONUP, 0, where);
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, where);
    hostLoop();
    EXPECT_FLOAT_EQ(host->getParameter(7), 0.0f);
    host->dispatch(effEditClose);
    host.reset();
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS)
    {
        RegDeleteValueA(key, "EditorScale");
        RegCloseKey(key);
    }
}

TEST_F(WindowsEditor, ClosingAfterTheHostDestroyedItsWindowIsSafe)
{
    ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, parent), 1);
    hostLoop(1);
    DestroyWindow(parent); // takes the editor's child window with it
    parent = nullptr;
    host->dispatch(effEditClose);
    host->dispatch(effEditIdle);
}

TEST_F(WindowsEditor, TheFirstOpeningGivesTheDefaultPresetsFolderTheFactoryPresets)
{
    char programFiles[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
    const std::filesystem::path folder = std::filesystem::path(programFiles) / "Dravik" / "Merlow Plugins" /
                                         "Presets" / "Native" / "Merlow Limiter";
    std::error_code error;
    std::filesystem::remove_all(folder, error);

    ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, parent), 1);
    hostLoop(1);
    host->dispatch(effEditClose);
    for (const char* name : {"Loud.vpt", "Transparent.vpt", "16-bit Master.vpt"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << (folder / name).string();
}
