// The plug-in object on the UI's side of an LV2 plug-in: the same limiter object, with its editor, that holds
// what the host's port events say and that the editor works on as it works on the VST build's object. It
// processes no audio: its meters read the values the meter ports last brought (through a processor whose
// meter fields are those values), and it reports new audio on every meter update, since the ports carry the
// DSP's readings as they are. Its own notifications to the host (automation, gestures, a window size) go to
// the bridge it is made with.
//
// User-interface thread only, like the UI.
#pragma once

#include "limiter/CMerlowLimiter.h"
#include "lv2/Lv2Ports.h"

#include <atomic>

namespace merlow::lv2
{

// The meter fields as the meter ports last gave them, by meter index.
using CMeterFields = std::atomic<double>[kMeterCount];

class CLv2UiModel : public CMerlowLimiter
{
  public:
    // meterFields must outlive the model.
    CLv2UiModel(audioMasterCallback bridge, CMeterFields& meterFields);

    bool hasProcessedSinceQuery() override { return true; }

  protected:
    CLimiterProcessor* newProcessor(int channels) override;

  private:
    CMeterFields& fields;
};

} // namespace merlow::lv2
