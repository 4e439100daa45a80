#include "lv2/CLv2UiModel.h"

#include "engine/CLimiterProcessor.h"

#include <new>

namespace merlow::lv2
{

namespace
{
// The engine is never run; its meters are the port values.
class CPortMeterProcessor : public CLimiterProcessor
{
  public:
    explicit CPortMeterProcessor(CMeterFields& portFields) : fields(portFields) {}

    // The value stays until the next port event: a host sends meter ports at its own pace, and the editor
    // reads every 40 ms.
    double getMeter(int index) override
    {
        return index >= 0 && index < kMeterCount ? fields[index].load(std::memory_order_relaxed) : 0.0;
    }

  private:
    CMeterFields& fields;
};
} // namespace

CLv2UiModel::CLv2UiModel(audioMasterCallback bridge, CMeterFields& meterFields)
    : CMerlowLimiter(bridge), fields(meterFields)
{
}

CLimiterProcessor* CLv2UiModel::newProcessor(int /*channels*/)
{
    return new (std::nothrow) CPortMeterProcessor(fields);
}

} // namespace merlow::lv2
