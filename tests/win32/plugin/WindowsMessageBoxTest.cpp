// A question the plug-in asks through a system message box while the host loads state: the box appears on
// the host's thread with its caption and text, and the answer decides what is loaded.
#include "CTestHost.h"
#include "MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> presetChunk(CTestHost& host)
{
    void* data = nullptr;
    const VstIntPtr size = host.dispatch(effGetChunk, 1, 0, &data);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}
} // namespace

TEST(WindowsMessageBox, ANewerPresetVersionIsLoadedOnlyAfterOk)
{
    CTestHost source(pluginPath());
    ASSERT_NE(source.effect(), nullptr) << source.loadError();
    source.start();
    source.setParameter(0, 0.75f);
    std::vector<uint8_t> record = presetChunk(source);
    record[7] = 2; // the format version, a big-endian word at offset 4

    for (const int button : {IDCANCEL, IDOK})
    {
        CTestHost host(pluginPath());
        ASSERT_NE(host.effect(), nullptr);
        host.start();
        const float before = host.getParameter(0);
        std::vector<uint8_t> copy = record;
        CMessageBoxAnswerer answerer(button);
        EXPECT_EQ(host.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(copy.size()), copy.data()), 1);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Warning");
        EXPECT_NE(answerer.boxes()[0].text.find("newer version of this plugin"), std::string::npos);
        EXPECT_FLOAT_EQ(host.getParameter(0), button == IDOK ? 0.75f : before);
    }
}
