// Every value field's text fits its field with at least one pixel to spare, at every value of its parameter:
// the value displays over the faders and the labels of the dither selectors.
#include "EditorTestSupport.h"

#include "controls/CStateButton.h"
#include "controls/CValueDisplay.h"
#include "gui/COffscreenContext.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"

#include <set>
#include <string>

namespace
{
// Room around the field in which the text is drawn unclipped, so a text too wide shows as ink outside.
constexpr CCoord kMargin = 24;

// Draws the text as the field would (its font, face and alignment, centred vertically) and returns where
// ink fell, in the field's own coordinates.
CRect inkOf(const char* text, const CRect& field, CFont font, long size, long face, CHoriTxtAlign align)
{
    COffscreenContext off(nullptr, field.width() + 2 * kMargin, field.height() + 2 * kMargin, kBlackCColor);
    off.setFont(font, size, face);
    off.setFontColor(kWhiteCColor);
    // The wider rectangle keeps the text's place: it grows by the same even amount on every side.
    off.drawString(text, CRect(0, 0, field.width() + 2 * kMargin, field.height() + 2 * kMargin), false,
                   align);
    CRect ink;
    const CPixelBuffer& pixels = off.getPixels();
    for (int y = 0; y < pixels.getHeight(); ++y)
        for (int x = 0; x < pixels.getWidth(); ++x)
            if ((pixels.getPixel(x, y) & 0xFFFFFF) != 0)
                ink.unite(CRect(x - kMargin, y - kMargin, x - kMargin + 1, y - kMargin + 1));
    return ink;
}

// An empty row and column between the ink and each edge of the field.
bool fitsWithSpare(const CRect& ink, const CRect& field)
{
    return ink.left >= 1 && ink.top >= 1 && ink.right <= field.width() - 1 &&
           ink.bottom <= field.height() - 1;
}

std::string describe(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
} // namespace

TEST_F(EditorTest, EveryValueDisplayTextFitsItsFieldAtEveryValue)
{
    openEditor();
    for (VstInt32 index = kInputGain; index <= kOutputGain; ++index)
    {
        CValueDisplay* display = editor->getValueDisplay(index);
        std::set<std::string> texts;
        for (int step = 0; step <= 8192; ++step)
        {
            host->setParameter(index, float(step) / 8192.0f);
            texts.insert(display->getText());
        }
        const CRect field = display->getViewSize();
        int failures = 0;
        for (const std::string& text : texts)
        {
            const CRect ink = inkOf(text.c_str(), field, display->getFont(), display->getFontSize(),
                                    display->getTxtFace(), display->getHoriAlign());
            if (!fitsWithSpare(ink, field) && ++failures <= 3)
                ADD_FAILURE() << "parameter " << index << " \"" << text << "\": ink at " << describe(ink)
                              << " in a field of " << field.width() << " x " << field.height();
        }
        EXPECT_GT(texts.size(), 10u) << index;
    }
}

TEST_F(EditorTest, EverySelectorLabelFitsItsFace)
{
    openEditor();
    host->setParameter(kDitherType, 0.25f); // the Depth selector shows
    for (int i = 0; i < CMerlowLimiterEditor::kSelectorCount; ++i)
    {
        CStateButton* selector = editor->getSelector(i);
        const CRect field = selector->getViewSize();
        for (int value = 0; value < selector->getValueCount(); ++value)
        {
            const char* label = selector->getLabel(value);
            ASSERT_NE(label, nullptr);
            const CRect ink =
                inkOf(label, field, selector->getFont(), 0, selector->getFontStyle(), kCenterText);
            EXPECT_TRUE(fitsWithSpare(ink, field)) << "\"" << label << "\": ink at " << describe(ink);
        }
    }
}
