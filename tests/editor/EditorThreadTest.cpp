// The editor open while the host calls the plug-in from other threads: news from the plug-in reaches the
// controls only on the user-interface thread. The ThreadSanitizer build runs these to find every view or
// field reached from two threads.
#include "EditorTestSupport.h"

#include "controls/CFader.h"
#include "controls/CStateButton.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"

#include <thread>

TEST_F(EditorTest, ParameterChangesOffTheEditorThreadWaitForTheNextIdle)
{
    openEditor();
    std::thread automation(
        [&]
        {
            host->setParameter(kDitherType, 1.0f);
            host->setParameter(kInputGain, 1.0f);
        });
    automation.join();
    EXPECT_FALSE(onFrame(editor->getSelector(2)));
    EXPECT_FLOAT_EQ(editor->getFader(0)->getValue(), 0.5f);
    idle();
    EXPECT_TRUE(onFrame(editor->getSelector(2)));
    EXPECT_EQ(editor->getSelector(1)->getValueIndex(), 4);
    EXPECT_FLOAT_EQ(editor->getFader(0)->getValue(), 1.0f);
}
