// The player page: a whole walk of a 500-file disk in 40 folders against the
// simulated media module (in-process), pass by pass as the main loop runs it:
// the passes it takes (one record per pass, the pacing of the scanner) and the
// page's own work per pass (reports, scanner step, list rows, timers and the
// redraw of what changed), the worst pass against the 16 ms frame; one scroll
// step of a 2000-row list redrawn; reading and checking a 2000-file playlist.json.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/media/media.h"
#include "app/media/playlist_file.h"
#include "app/page.h"
#include "app/pages/player_page.h"
#include "app/pending.h"
#include "app/protocol/frame.h"
#include "app/widgets/play_list.h"
#include "gui/display.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/timer.h"
#include "page_bench.h"
#include "sim/sim_media.h"

namespace {

namespace fs = std::filesystem;

uint32_t now_ms = 1000;
gui::display *disp;
sim_media *module;
std::vector<std::vector<uint8_t>> inbox;
std::string work;

double module_us; // the simulated module's own work inside a pass (not the page's)

// This thread's processor time in microseconds: the machine is shared, and the
// figure is about the page's own work, not about waiting for a core.
double cpu_us()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

int send(const uint8_t *f, int n)
{
    if (n >= 5 && f[2] == MSG_MEDIA_43 && module) {
        auto t0 = std::chrono::steady_clock::now();
        sim_media_command(module, f + 3, n - 5, now_ms);
        module_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
    }
    return n;
}

void module_out(void *, bool, const uint8_t *frame, int length)
{
    inbox.emplace_back(frame, frame + length);
}

void make_tree(const std::string &root)
{
    fs::remove_all(root);
    int file_no = 0;
    for (int f = 0; f < 40; f++) {
        std::string dir =
            root + (f >= 10 ? "/grp" + std::to_string(f % 10) : "") + "/folder" + std::to_string(f);
        fs::create_directories(dir);
        for (int i = 0; i < 13 && file_no < 500; i++, file_no++)
            std::ofstream(dir + "/track " + std::to_string(i) + ".mp3") << "x";
    }
}

void setup()
{
    if (disp)
        return;
    work = (fs::temp_directory_path() / ("kl57_bench_player_" + std::to_string(getpid()))).string();
    fs::create_directories(work);
    player_set_playlist_path((work + "/playlist.json").c_str());
    media_init();
    player_register_scanner();
    disp = page_bench_start([] { return now_ms; }, send);
    make_tree(work + "/disk");
    module = sim_media_create((work + "/disk").c_str());
    sim_media_set_output(module, module_out, nullptr);
    navigate(root_view, PAGE_PLAYER, true);
    gui::display_refresh(disp);
}

// One main-loop pass: what arrived, the scanner step, the toolkit (timers,
// drawing). Returns the microseconds it took.
double pass(uint32_t step_ms)
{
    now_ms += step_ms;
    sim_media_tick(module, now_ms);
    module_us = 0;
    double t0 = cpu_us();
    std::vector<std::vector<uint8_t>> in;
    in.swap(inbox);
    for (auto &f : in)
        media_on_report(f.data(), int(f.size()));
    media_step();
    gui::process();
    gui::display_refresh(disp);
    return cpu_us() - t0 - module_us;
}

void BM_player_walk_500(benchmark::State &state)
{
    setup();
    for (int i = 0; i < 700; i++)
        pass(5); // reports arrive, the page takes the module's source
    double worst = 0, total = 0;
    long passes = 0;
    for (auto _ : state) {
        player_action_run(PLAYER_REFRESH);
        // The next play information report starts the walk.
        while (!scan_running())
            pass(5);
        passes = 0;
        worst = total = 0;
        while (scan_running()) {
            // The module answers within the pass's wait: a pass per record.
            double us = pass(1);
            worst = us > worst ? us : worst;
            total += us;
            passes++;
        }
    }
    state.counters["passes"] = double(passes);
    state.counters["songs"] = media_state()->song_count;
    state.counters["worst_pass_ms"] = worst / 1000;
    state.counters["mean_pass_ms"] = passes ? total / passes / 1000 : 0;
    state.counters["cached"] = player_cached_count();
}
BENCHMARK(BM_player_walk_500)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_list_scroll_step_2000(benchmark::State &state)
{
    setup();
    static gui::obj *list;
    if (!list) {
        list = list_create(gui::screen_active(disp));
        gui::set_size(list, 1000, 560);
        list_set_row_height(list, 56);
        gui::set_text_font(list, font_get(20));
        for (int i = 0; i < 2000; i++)
            list_add(list, -1,
                     ("Track number " + std::to_string(i) + " of the long play list.mp3").c_str(),
                     nullptr);
        gui::layout_update();
        gui::display_refresh(disp);
    }
    int i = 0;
    for (auto _ : state) {
        list_scroll_to(list, (i++ * 7) % 1990);
        gui::display_refresh(disp);
    }
}
BENCHMARK(BM_list_scroll_step_2000)->Unit(benchmark::kMillisecond);

void BM_playlist_read_2000(benchmark::State &state)
{
    setup();
    std::string path = work + "/big.json";
    play_list l;
    for (int f = 0; f < 100; f++) {
        play_folder folder {};
        std::snprintf(folder.name, sizeof folder.name, "Folder %d", f);
        for (int i = 0; i < 20; i++) {
            play_file x {};
            x.location = uint32_t(0x80000000u + f * 100 + i);
            std::snprintf(x.name, sizeof x.name, "Song %d of folder %d with a longer name.mp3", i,
                          f);
            folder.files.push_back(x);
        }
        l.folders.push_back(folder);
    }
    playlist_save(path.c_str(), l);
    for (auto _ : state) {
        play_list back;
        long size;
        benchmark::DoNotOptimize(playlist_load(path.c_str(), &back, &size));
    }
}
BENCHMARK(BM_playlist_read_2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
