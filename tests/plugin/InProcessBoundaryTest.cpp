// Nothing is thrown across the host interface: an exception inside the plug-in object, at any entry point,
// becomes the failure answer of that call and the host carries on with a working plug-in.
#include "CTestHost.h"

#include "limiter/CMerlowLimiter.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace
{
// Kept outside the object because it is read after the object is gone.
bool destroyed = false;

// Throws from every entry point while armed.
class CThrowingLimiter : public CMerlowLimiter
{
  public:
    using CMerlowLimiter::CMerlowLimiter;
    ~CThrowingLimiter() override { destroyed = true; }

    // Throws a different type from the other entry points, so the boundary has to catch more than
    // one kind of exception. Unarmed, it passes straight through to the real plug-in.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        if (armed)
            throw std::bad_alloc();
        return CMerlowLimiter::dispatcher(opcode, index, value, ptr, opt);
    }
    void process(float**, float**, VstInt32) override { throwIfArmed(); }
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override
    {
        throwIfArmed();
        CMerlowLimiter::processReplacing(inputs, outputs, sampleFrames);
    }
    void processDoubleReplacing(double**, double**, VstInt32) override { throwIfArmed(); }
    void setParameter(VstInt32 index, float value) override
    {
        throwIfArmed();
        CMerlowLimiter::setParameter(index, value);
    }
    float getParameter(VstInt32 index) override
    {
        throwIfArmed();
        return CMerlowLimiter::getParameter(index);
    }

    // Starts false so that construction and start-up run normally; the test arms it later.
    bool armed = false;

  private:
    void throwIfArmed()
    {
        if (armed)
            throw std::runtime_error("entry point");
    }
};

// Lets the test reach the object behind the AEffect, since the host only receives the entry
// function. It does not own the object, and it dangles once the host has closed the plug-in.
CThrowingLimiter* made = nullptr;

AEffect* throwingEntry(audioMasterCallback audioMaster)
{
    made = new CThrowingLimiter(audioMaster);
    return made->getAeffect();
}
} // namespace

TEST(InProcessBoundary, ExceptionsBecomeTheFailureAnswerOfTheCall)
{
    destroyed = false;
    // Held by pointer so the test can close the plug-in midway and look at the result.
    auto host = std::make_unique<CTestHost>(&throwingEntry);
    ASSERT_NE(host->effect(), nullptr);
    host->start();
    AEffect* e = host->effect();
    void* data = nullptr;
    // Fetched before arming, so that the armed effSetChunk gets valid data and its failure can
    // only come from the exception. The same bytes must load again at the end.
    VstIntPtr size = host->dispatch(effGetChunk, 1, 0, &data);
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    char text[256] = "bypass";
    ERect* rect = nullptr;

    made->armed = true;
    struct Call
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
    } calls[] = {
        {effSetChunk, 1, size, chunk.data()}, {effGetChunk, 1, 0, &data},   {effSetProgram, 0, 3, nullptr},
        {effGetProgram, 0, 0, nullptr},       {effCanDo, 0, 0, text},       {effEditGetRect, 0, 0, &rect},
        {effEditOpen, 0, 0, nullptr},         {effEditIdle, 0, 0, nullptr}, {effMainsChanged, 0, 1, nullptr},
        {effGetVstVersion, 0, 0, nullptr}};
    for (const Call& c : calls)
        EXPECT_EQ(host->dispatch(c.opcode, c.index, c.value, c.ptr), 0) << "opcode " << c.opcode;
    std::vector<float> in(64, 0.25f), out(64, 7.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    // These calls go through the function pointers of the AEffect, as a host would make them. They
    // return nothing, so the proof is that no exception ends the test.
    e->process(e, inputs, outputs, 64);
    e->processReplacing(e, inputs, outputs, 64);
    std::vector<double> din(64), dout(64);
    double* dinputs[2] = {din.data(), din.data()};
    double* doutputs[2] = {dout.data(), dout.data()};
    e->processDoubleReplacing(e, dinputs, doutputs, 64);
    e->setParameter(e, 0, 0.9f);
    EXPECT_EQ(e->getParameter(e, 0), 0.0f);

    // The plug-in carries on as before.
    made->armed = false;
    // 0.5 is the default of parameter 0: the 0.9 sent while armed never reached it.
    EXPECT_EQ(e->getParameter(e, 0), 0.5f);
    // Likewise the armed request for program 3 had no effect.
    EXPECT_EQ(host->dispatch(effGetProgram), 0);
    EXPECT_EQ(host->dispatch(effSetChunk, 1, size, chunk.data()), 1);
    host->render({std::vector<float>(256, 0.1f), std::vector<float>(256, 0.1f)}, 64);

    // A failed close still frees the object: the host never touches it again.
    made->armed = true;
    host.reset();
    // Reads the flag and not the object, which no longer exists.
    EXPECT_TRUE(destroyed);
}
