// The transfer alone: an editor-sized frame (511 x 337, 32-bit pixels) or a meter strip put on a window of
// the X server and waited for (XSync), with plain XPutImage (the pixels travel through the connection, as the
// kit's X11 window sends them where the server has no MIT-SHM) and, where it has, XShmPutImage from a shared
// segment (only the request travels, as the kit's window sends then).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if defined(MERLOW_BENCH_XSHM)
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kWidth = 511;
constexpr int kHeight = 337;

struct CArea
{
    int x, y, w, h;
};
// range(0): 0 the whole frame, 1 one meter (11 x 206), 2 the bounding box of every meter of the editor.
CArea area(const benchmark::State& state)
{
    switch (state.range(0))
    {
    case 1:
        return {12, 110, 11, 206};
    case 2:
        return {12, 110, 488, 206};
    default:
        return {0, 0, kWidth, kHeight};
    }
}

struct CXWindow
{
    CXWindow()
    {
        // Xvfb now and then drops a connection it has just accepted: a few attempts.
        for (int attempt = 0; attempt < 5 && !display && std::getenv("DISPLAY"); ++attempt)
            display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const int screen = DefaultScreen(display);
        visual = DefaultVisual(display, screen);
        depth = DefaultDepth(display, screen);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(display, window);
        gc = XCreateGC(display, window, 0, nullptr);
        XSync(display, False);
    }
    ~CXWindow()
    {
        if (!display)
            return;
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    Display* display = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Window window = 0;
    GC gc = nullptr;
};

void BM_XPutImage(benchmark::State& state)
{
    CXWindow x;
    if (!x.display)
        return state.SkipWithError("no X server (run under Xvfb: bench/editor/run-x11.sh)");
    static uint32_t pixels[kWidth * kHeight];
    for (int i = 0; i < kWidth * kHeight; ++i)
        pixels[i] = uint32_t(i) * 2654435761u;
    XImage* image = XCreateImage(x.display, x.visual, unsigned(x.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), kWidth, kHeight, 32, kWidth * 4);
    const CArea a = area(state);
    for (auto _ : state)
    {
        XPutImage(x.display, x.window, x.gc, image, a.x, a.y, a.x, a.y, unsigned(a.w), unsigned(a.h));
        XSync(x.display, False);
    }
    image->data = nullptr;
    XDestroyImage(image);
    state.SetBytesProcessed(int64_t(state.iterations()) * a.w * a.h * 4);
}
BENCHMARK(BM_XPutImage)->ArgName("area")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_XShmPutImage(benchmark::State& state)
{
#if defined(MERLOW_BENCH_XSHM)
    CXWindow x;
    if (!x.display)
        return state.SkipWithError("no X server (run under Xvfb: bench/editor/run-x11.sh)");
    if (!XShmQueryExtension(x.display))
        return state.SkipWithError("the X server has no MIT-SHM");
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(x.display, x.visual, unsigned(x.depth), ZPixmap, nullptr, &segment, kWidth, kHeight);
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    const bool attached = XShmAttach(x.display, &segment);
    XSync(x.display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr); // freed once both sides have detached
    if (attached)
    {
        std::memset(image->data, 0x5a, size_t(image->bytes_per_line) * kHeight);
        const CArea a = area(state);
        for (auto _ : state)
        {
            XShmPutImage(x.display, x.window, x.gc, image, a.x, a.y, a.x, a.y, unsigned(a.w), unsigned(a.h),
                         False);
            XSync(x.display, False);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * a.w * a.h * 4);
        XShmDetach(x.display, &segment);
        XSync(x.display, False);
    }
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    if (!attached)
        state.SkipWithError("the X server refused the shared segment");
#else
    state.SkipWithError("built without the MIT-SHM headers (libxext-dev)");
#endif
}
BENCHMARK(BM_XShmPutImage)->ArgName("area")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
