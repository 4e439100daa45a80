// Every value field's text fits its field with at least one pixel to spare, at every value of its parameter
// and at both editor sizes: the value displays over the faders and the labels of the dither selectors.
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

// Draws the text as the field would at the editor scale (its font, face and alignment, centred vertically)
// and returns where ink fell, in the field's own device pixels.
CRect inkOf(const char* text, const CRect& field, int scale, CFont font, long size, long face,
            CHoriTxtAlign align)
{
    COffscreenContext off(nullptr, field.width() + 2 * kMargin, field.height() + 2 * kMargin, kBlackCColor,
                          scale);
    off.setFont(font, size, face);
    off.setFontColor(kWhiteCColor);
    // The wider rectangle keeps the text's place: it grows by the same even amount on every side.
    off.drawString(text, CRect(0, 0, field.width() + 2 * kMargin, field.height() + 2 * kMargin), false,
                   align);
    CRect ink;
    const CPixelBuffer& pixels = off.getPixels();
    const int margin = kMargin * scale;
    for (int y = 0; y < pixels.getHeight(); ++y)
        for (int x = 0; x < pixels.getWidth(); ++x)
            if ((pixels.getPixel(x, y) & 0xFFFFFF) != 0)
                ink.unite(CRect(x - margin, y - margin, x - margin + 1, y - margin + 1));
    return ink;
}

// An empty row and column of the field's pixels between the ink and each edge of the field.
bool fitsWithSpare(const CRect& ink, const CRect& field, int scale)
{
    return ink.left >= scale && ink.top >= scale && ink.right <= (field.width() - 1) * scale &&
           ink.bottom <= (field.height() - 1) * scale;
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
        EXPECT_GT(texts.size(), 10u) << index;
        const CRect field = display->getViewSize();
        for (int scale : {1, 2})
        {
            int failures = 0;
            for (const std::string& text : texts)
            {
                const CRect ink =
                    inkOf(text.c_str(), field, scale, display->getFont(), display->getFontSize(),
                          display->getTxtFace(), display->getHoriAlign());
                if (!fitsWithSpare(ink, field, scale) && ++failures <= 3)
                    ADD_FAILURE() << "parameter " << index << " \"" << text << "\" at scale " << scale
                                  << ": ink at " << describe(ink) << " in a field of " << field.width()
                                  << " x " << field.height();
            }
        }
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
            for (int scale : {1, 2})
            {
                const char* label = selector->getLabel(value);
                ASSERT_NE(label, nullptr);
                const CRect ink =
                    inkOf(label, field, scale, selector->getFont(), 0, selector->getFontStyle(), kCenterText);
                EXPECT_TRUE(fitsWithSpare(ink, field, scale))
                    << "\"" << label << "\" at scale " << scale << ": ink at " << describe(ink);
            }
    }
}
