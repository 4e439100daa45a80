// What one instance of a VST 2.4 plug-in costs a host: loads the library as a host does, then times the entry
// point and effOpen together (wall and CPU time of this process) and measures how much the resident memory
// grew (in all, and split into anonymous memory and file pages), for the first instance of the process and
// for further ones made while the first stays open. Settings and presets go to a temporary folder, so the
// probe neither reads nor changes the user's.
//
// usage: merlow-instance-probe LIBRARY [further instances, default 8]
// Prints one "name value" line per figure, for bench/engine/peers.sh and for people.
#include "vst/VstAbi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

VstIntPtr VSTCALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Resident set of this process in kB.
long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident set split by kind, in kB: anonymous memory (what the process allocated and wrote: the
// instance's own) and pages of files (code and read-only data of the libraries, shared with every process
// that maps them and counted here once first run or read).
struct Resident
{
    long anonKb = 0;
    long fileKb = 0;
};

Resident residentByKind()
{
    Resident r;
    if (FILE* f = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, f))
        {
            std::sscanf(line, "RssAnon: %ld kB", &r.anonKb);
            std::sscanf(line, "RssFile: %ld kB", &r.fileKb);
        }
        std::fclose(f);
    }
    return r;
}

struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
    long residentKb = 0;
    Resident grown; // of residentKb, by kind
};

using Entry = AEffect* (*)(audioMasterCallback);

AEffect* makeInstance(Entry entry, Cost& cost)
{
    const Resident kinds = residentByKind();
    const long rss = residentKb();
    const double wall = seconds(CLOCK_MONOTONIC);
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    AEffect* effect = entry(&hostCallback);
    if (effect)
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    cost.cpuMs = 1e3 * (seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    cost.wallMs = 1e3 * (seconds(CLOCK_MONOTONIC) - wall);
    cost.residentKb = residentKb() - rss;
    const Resident after = residentByKind();
    cost.grown.anonKb = after.anonKb - kinds.anonKb;
    cost.grown.fileKb = after.fileKb - kinds.fileKb;
    return effect;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: %s LIBRARY [further instances, default 8]\n", argv[0]);
        return 1;
    }
    const int further = argc == 3 ? std::max(1, std::atoi(argv[2])) : 8;

    std::string folder = (std::filesystem::temp_directory_path() / "merlow-probe-XXXXXX").string();
    if (!mkdtemp(folder.data()))
    {
        std::perror("temporary folder");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);

    const long rssBeforeLoad = residentKb();
    const double loadStart = seconds(CLOCK_MONOTONIC);
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const double loadMs = 1e3 * (seconds(CLOCK_MONOTONIC) - loadStart);
    if (!library)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        std::filesystem::remove_all(folder);
        return 3;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<Entry>(dlsym(library, "main"));
    if (!entry)
    {
        std::fprintf(stderr, "%s has no VST 2.4 entry point\n", argv[1]);
        std::filesystem::remove_all(folder);
        return 3;
    }
    std::printf("load_ms %.3f\nload_kb %ld\n", loadMs, residentKb() - rssBeforeLoad);

    std::vector<AEffect*> effects;
    Cost first;
    effects.push_back(makeInstance(entry, first));
    if (!effects.back() || effects.back()->magic != kEffectMagic)
    {
        std::fprintf(stderr, "%s made no instance\n", argv[1]);
        std::filesystem::remove_all(folder);
        return 3;
    }
    std::printf("first_ms %.3f\nfirst_cpu_ms %.3f\nfirst_kb %ld\nfirst_anon_kb %ld\nfirst_file_kb %ld\n",
                first.wallMs, first.cpuMs, first.residentKb, first.grown.anonKb, first.grown.fileKb);

    // Further instances: the median of each figure.
    std::vector<double> wall, cpu, kb, anonKb, fileKb;
    for (int i = 0; i < further; ++i)
    {
        Cost c;
        effects.push_back(makeInstance(entry, c));
        wall.push_back(c.wallMs);
        cpu.push_back(c.cpuMs);
        kb.push_back(double(c.residentKb));
        anonKb.push_back(double(c.grown.anonKb));
        fileKb.push_back(double(c.grown.fileKb));
    }
    auto median = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("next_ms %.3f\nnext_cpu_ms %.3f\nnext_kb %.0f\nnext_anon_kb %.0f\nnext_file_kb %.0f\n",
                median(wall), median(cpu), median(kb), median(anonKb), median(fileKb));

    for (AEffect* effect : effects)
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose(library);
    std::filesystem::remove_all(folder);
    return 0;
}
