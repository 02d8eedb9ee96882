// Sections: disk index, frames out, walk answers, transport and recorder,
// commands, clock and reports, control, glue for the simulator program.
#include "sim/sim_media.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/protocol/frame.h"
#include "app/protocol/media_records.h"
#include "sim/sim.h"

namespace fs = std::filesystem;

namespace {

// Status goes out every half second; progress goes out every second while the disk player plays or
// is paused.
constexpr uint32_t STATUS_MS = 500;
constexpr uint32_t PROGRESS_MS = 1000;

// Values sent as the player state in byte 2 of the status content.
enum : uint8_t { ST_IDLE = 1, ST_PLAYING = 2, ST_PAUSED = 3, ST_RECORDING = 5 };

// One listed folder entry: file is true for a music file and false for a sub-folder; location is
// the number locate gave its path.
struct entry {
    std::string name;
    bool file;
    uint32_t location;
};

struct song {
    uint32_t location;
    std::string path;
    int format;       // 1 MP3, 2 WAV, 3 WMA, 4 APE, 5 FLAC
    uint32_t seconds; // length
};

} // namespace

// The whole state of one simulated media module. songs, current and listing are rebuilt from the
// disk, while paths only ever grows.
struct sim_media {
    std::string dir;
    bool plugged = false;
    bool quiet = false;
    bool bt_connected = false, bt_playing = false;
    bool usb_audio = false;
    uint8_t source = 0;
    int digital = 0;
    uint8_t state = ST_IDLE;
    bool repeat_one = false;
    // The disk: every path met gets a location for good (root 0).
    std::vector<std::string> paths;
    // Inverse of paths, so a path keeps the location it first got across unplugging and
    // re-indexing.
    std::map<std::string, uint32_t> location_of;
    std::vector<song> songs; // in the module's play order
    int current = -1;        // index in songs
    uint32_t elapsed_ms = 0;
    uint32_t rec_start = 0, rec_ms = 0;
    int rec_serial = 0;
    // The folder being walked.
    std::vector<entry> listing;
    bool listing_valid = false;
    // Times in the millisecond clock passed to tick; the timers compare unsigned differences, so
    // they keep working when the clock wraps.
    uint32_t last_tick = 0, last_status = 0, last_progress = 0;
    bool started = false;
    sim_media_emit emit = nullptr;
    void *user = nullptr;
};

namespace {

// ---- disk index

int format_of(const std::string &name)
{
    // The extension is compared lowercased, so 'Song.FLAC' gives 5. No extension or an unknown one
    // gives 0, and list_folder then skips the file.
    std::string ext = fs::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    static const char *const exts[] = {".mp3", ".wav", ".wma", ".ape", ".flac"};
    for (int i = 0; i < 5; i++)
        if (ext == exts[i])
            return i + 1;
    return 0;
}

// For a WAV longer than its 44-byte header, the length is the data size divided by the
// little-endian byte-rate field at offset 28: 176444 bytes at 176400 bytes per second gives 1, and
// max keeps tiny files at 1. Any other file gets 150..269 seconds taken from its size, so the same
// file always gets the same length. An unreadable size counts as 0.
uint32_t length_of(const std::string &path, int format)
{
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec)
        size = 0;
    if (format == 2 && size > 44) {
        FILE *f = std::fopen(path.c_str(), "rb");
        uint8_t h[44];
        bool ok = f && std::fread(h, 1, 44, f) == 44 && !std::memcmp(h, "RIFF", 4);
        if (f)
            std::fclose(f);
        uint32_t rate =
            ok ? uint32_t(h[28] | (h[29] << 8) | (h[30] << 16) | (uint32_t(h[31]) << 24)) : 0;
        if (rate)
            return std::max<uint32_t>(1, uint32_t((size - 44) / rate));
    }
    return 150 + uint32_t(size % 120);
}

uint32_t locate(sim_media *m, const std::string &path)
{
    // Locations are handed out in order of first sight and never reused: the root got 0 in
    // sim_media_create, and each new path gets paths.size().
    auto it = m->location_of.find(path);
    if (it != m->location_of.end())
        return it->second;
    uint32_t loc = uint32_t(m->paths.size());
    m->paths.push_back(path);
    m->location_of[path] = loc;
    return loc;
}

bool hidden(const std::string &name) { return name.empty() || name[0] == '.'; }

// The entries of one folder as the module lists them: sub-folders and music
// files, by name.
std::vector<entry> list_folder(sim_media *m, const std::string &path)
{
    std::vector<std::pair<std::string, bool>> names;
    std::error_code ec;
    // An iterator error ends the listing with what was gathered so far; an unopenable folder lists
    // nothing.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (hidden(name))
            continue;
        std::error_code e2;
        if (it->is_directory(e2))
            names.emplace_back(name, false);
        else if (it->is_regular_file(e2) && format_of(name))
            names.emplace_back(name, true);
    }
    // Pairs sort by name, then by the file flag when names are equal.
    std::sort(names.begin(), names.end());
    std::vector<entry> out;
    for (auto &n : names)
        out.push_back({n.first, n.second, locate(m, path + "/" + n.first)});
    return out;
}

// Rebuilds the song list breadth-first from the root. current stays on the song that was playing
// if its path is still found and is -1 otherwise; an unplugged disk leaves the list empty.
void index_disk(sim_media *m)
{
    std::string playing = m->current >= 0 && m->current < int(m->songs.size())
                              ? m->songs[size_t(m->current)].path
                              : "";
    m->songs.clear();
    m->current = -1;
    if (!m->plugged)
        return;
    // Folder by folder in the order the walk meets them.
    std::vector<std::string> queue {m->dir};
    // The cap of 100000 queued folders bounds the walk on a very large tree.
    for (size_t q = 0; q < queue.size() && queue.size() < 100000; q++) {
        for (const entry &e : list_folder(m, queue[q])) {
            std::string p = queue[q] + "/" + e.name;
            if (e.file) {
                int f = format_of(e.name);
                m->songs.push_back({e.location, p, f, length_of(p, f)});
                if (p == playing)
                    m->current = int(m->songs.size()) - 1;
            } else {
                queue.push_back(p);
            }
        }
    }
}

// ---- frames out

void emit(sim_media *m, bool to_all, const uint8_t content[12])
{
    if (m->quiet || !m->emit)
        return;
    uint8_t frame[24];
    int n = frame_build(frame, sizeof frame, MSG_MEDIA, content, 12);
    // Sent only when the built frame has the 17 bytes expected for 12 content bytes; any other
    // result is dropped.
    if (n == 17)
        m->emit(m->user, to_all, frame, n);
}

void put_le16(uint8_t *p, unsigned v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void send_status(sim_media *m)
{
    uint8_t c[12] = {};
    // Byte 0 is 4 when USB audio (source 9) has its link open; otherwise it is 2 with a disk in, 4
    // with the link open, or 0.
    c[0] = m->source == 9 && m->usb_audio ? 4 : m->plugged ? 2 : m->usb_audio ? 4 : 0;
    c[1] = m->source;
    // Byte 2 carries the digital input number for source 10 and the player state for every other
    // source.
    c[2] = m->source == 10 ? uint8_t(m->digital) : m->state;
    put_le16(c + 5, unsigned(m->songs.size()));
    put_le16(c + 7, unsigned(m->current + 1));
    // Shows the recording's time for source 5 and the song's time otherwise. For example 754000 ms
    // gives 12 minutes in byte 9 and 34 seconds in byte 10, with minutes capped at 255.
    uint32_t secs = m->source == 5 ? m->rec_ms / 1000 : m->elapsed_ms / 1000;
    c[9] = uint8_t(std::min<uint32_t>(secs / 60, 255));
    c[10] = uint8_t(secs % 60);
    int fmt = m->current >= 0 ? m->songs[size_t(m->current)].format : 0;
    // Byte 11 holds the song format in the high nibble and 8 for repeat-one, so FLAC with repeat
    // gives 0x58; with no song the format is 0.
    c[11] = uint8_t((fmt << 4) | (m->repeat_one ? 8 : 0));
    // For Bluetooth (source 6), bytes 10 and 11 are replaced: 0 means connected and playing.
    if (m->source == 6) {
        c[10] = m->bt_connected ? 0 : 1;
        c[11] = m->bt_playing ? 0 : 1;
    }
    emit(m, true, c);
}

void send_progress(sim_media *m)
{
    if (m->current < 0)
        return;
    const song &s = m->songs[size_t(m->current)];
    uint8_t c[12] = {};
    // Tag 0x80, then the elapsed seconds within the current minute, the song length in minutes and
    // seconds, and the song's location big-endian in bytes 4..7.
    c[0] = 0x80;
    c[1] = uint8_t((m->elapsed_ms / 1000) % 60);
    c[2] = uint8_t(std::min<uint32_t>(s.seconds / 60, 255));
    c[3] = uint8_t(s.seconds % 60);
    put_be32(c + 4, s.location);
    emit(m, true, c);
}

// A record travels in data chunks of at most ten bytes.
void send_record(sim_media *m, const uint8_t *rec, int length)
{
    // Each chunk is tagged 0x82 with its byte count and goes only to the asking client. With
    // ten-byte chunks, a 23-byte record goes as 10, 10 and 3.
    for (int pos = 0; pos < length; pos += MEDIA_CHUNK_BYTES) {
        uint8_t c[12] = {};
        int n = std::min(MEDIA_CHUNK_BYTES, length - pos);
        c[0] = 0x82;
        c[1] = uint8_t(n);
        std::memcpy(c + 2, rec + pos, size_t(n));
        emit(m, false, c);
    }
}

// ---- walk answers

bool ascii(const std::string &s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

void send_item(sim_media *m, size_t index)
{
    uint8_t rec[MEDIA_RECORD_MAX];
    uint8_t loc[4] = {};
    // An index past the listing is answered with a kind-2 record that has flag 0x40, a zero
    // location and no name.
    if (index >= m->listing.size()) {
        int n = media_build_record(rec, 2, uint16_t(index), 0x40, loc, nullptr, 0);
        send_record(m, rec, n);
        return;
    }
    const entry &e = m->listing[index];
    put_be32(loc, e.location);
    // Flag 0x01 marks a file, 0x40 the folder's last entry, and 0x80 (set below) a UTF-16 name.
    uint8_t flags = uint8_t((e.file ? 0x01 : 0) | (index + 1 == m->listing.size() ? 0x40 : 0));
    // Names beyond plain ASCII travel as UTF-16; the record holds at most 256 bytes.
    uint8_t name[MEDIA_RECORD_MAX];
    int len;
    if (ascii(e.name)) {
        // Over-long names are truncated rather than refused, so the entry still lists.
        len = int(std::min<size_t>(e.name.size(), MEDIA_RECORD_MAX - 15));
        std::memcpy(name, e.name.data(), size_t(len));
    } else {
        flags |= 0x80;
        len = media_utf8_to_utf16(e.name.c_str(), name, MEDIA_RECORD_MAX - 16);
    }
    int n = media_build_record(rec, 1, uint16_t(index), flags, loc, name, len);
    send_record(m, rec, n);
}

// The listing is invalidated first, so next-item requests are ignored when the location is
// unknown, the disk is out, or the location names a file. On success the first item is answered at
// once, and the rest come from next-item commands.
void enter_folder(sim_media *m, uint32_t location)
{
    m->listing_valid = false;
    if (!m->plugged || location >= m->paths.size())
        return; // no disk, no answer: the walk retries
    std::error_code ec;
    if (!fs::is_directory(m->paths[location], ec))
        return;
    m->listing = list_folder(m, m->paths[location]);
    m->listing_valid = true;
    send_item(m, 0);
}

// ---- transport and recorder

void play(sim_media *m, int index)
{
    // Restarts at 0 ms and resets last_progress to 0, so the next tick after PROGRESS_MS on the
    // clock sends progress.
    if (index < 0 || index >= int(m->songs.size()))
        return;
    m->current = index;
    m->elapsed_ms = 0;
    m->state = ST_PLAYING;
    m->last_progress = 0;
}

void step_song(sim_media *m, int by)
{
    int n = int(m->songs.size());
    if (!n)
        return;
    // Wraps at both ends: with 5 songs and current 0, a step of -1 gives (0 - 1 + 5) % 5 = 4. With
    // no current song the step counts from song 0, so 'next' plays index 1.
    play(m, ((m->current < 0 ? 0 : m->current) + by + n) % n);
}

void write_recording(sim_media *m)
{
    // 8 kHz, 8-bit mono silence as long as the recording, at most a minute.
    uint32_t secs = std::min<uint32_t>(60, std::max<uint32_t>(1, m->rec_ms / 1000));
    uint32_t data = secs * 8000;
    std::string path;
    std::error_code ec;
    // Tries REC0001.WAV onwards and skips names already on the disk; rec_serial keeps rising
    // across recordings and stops at 9999.
    do {
        char name[32];
        std::snprintf(name, sizeof name, "/REC%04d.WAV", ++m->rec_serial);
        path = m->dir + name;
    } while (fs::exists(path, ec) && m->rec_serial < 9999);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    uint8_t h[44] = {'R',  'I',  'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V',  'E',  'f', 'm',
                     't',  ' ',  16,  0,   0, 0, 1, 0, 1,   0,   0x40, 0x1F, 0,   0,
                     0x40, 0x1F, 0,   0,   1, 0, 8, 0, 'd', 'a', 't',  'a'};
    // The two size fields start at zero in the header and are filled here little-endian. The RIFF
    // size counts everything after its own field: 36 header bytes plus the data.
    uint32_t riff = 36 + data;
    for (int i = 0; i < 4; i++) {
        h[4 + i] = uint8_t(riff >> (8 * i));
        h[40 + i] = uint8_t(data >> (8 * i));
    }
    std::fwrite(h, 1, 44, f);
    // 0x80 is the midpoint, that is silence, for unsigned 8-bit samples.
    std::vector<uint8_t> silence(data, 0x80);
    std::fwrite(silence.data(), 1, silence.size(), f);
    std::fclose(f);
    std::printf("sim: media recorded %s\n", path.c_str());
    std::fflush(stdout);
}

// A source change is refused while recording, and the disk (2) is refused without a disk.
// Switching to any other source stops the player, while choosing the disk again keeps its state.
void set_source(sim_media *m, uint8_t source, int digital)
{
    if (m->state == ST_RECORDING)
        return; // the recording is saved first
    if (source == 2 && !m->plugged)
        return;
    if (source != 2 && m->state != ST_IDLE)
        m->state = ST_IDLE;
    m->source = source;
    m->digital = digital;
}

// ---- commands

void command(sim_media *m, const uint8_t *p, int n, uint32_t now)
{
    // Six-byte next-item request: bytes 0..1 hold a little-endian index, and the answer is the
    // item after it, so 4 asks for item 5.
    if (n == 6 && p[2] == 0xD1 && p[3] == 0x08 && p[5] == 0xD0) {
        if (m->plugged && m->listing_valid)
            send_item(m, size_t(p[0] | (p[1] << 8)) + 1);
        return;
    }
    if (n == 9 && p[2] == 0xD1 && p[5] == 0xD2 && p[8] == 0xD0) {
        // The location comes in two little-endian halves, bytes 1,0 for the high 16 bits and 4,3
        // for the low. For example p[0]=2, p[1]=0, p[3]=5, p[4]=0 gives 0x00020005.
        uint32_t loc =
            (uint32_t(p[1]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[4]) << 8) | p[3];
        // Byte 6 chooses the action: 0x02 opens a folder, and 0x01 plays the song at that location
        // while the disk player is the source. A location with no song does nothing.
        if (p[6] == 0x02) {
            enter_folder(m, loc);
        } else if (p[6] == 0x01 && m->plugged && m->source == 2) {
            for (size_t i = 0; i < m->songs.size(); i++)
                if (m->songs[i].location == loc)
                    play(m, int(i));
        }
        return;
    }
    // All remaining commands are three bytes long and keyed on byte 2; frames of other lengths are
    // ignored and send no status.
    if (n != 3)
        return;
    switch (p[2]) {
    case 0xA8: set_source(m, 2, 0); break;
    case 0xC8: set_source(m, 5, 0); break;
    case 0xC7: set_source(m, 6, 0); break;
    case 0xB5: set_source(m, 9, 0); break;
    case 0xC3:
        // Digital inputs 1..3 are stored as 0..2; other values are ignored.
        if (p[0] >= 1 && p[0] <= 3)
            set_source(m, 10, p[0] - 1);
        break;
    case 0xA0:
    case 0xD0: // play, or resume where the list was left
        if (m->source != 2 || !m->plugged)
            break;
        if (m->current < 0)
            play(m, 0);
        else
            m->state = ST_PLAYING;
        break;
    case 0xA1:
        if (m->state == ST_PLAYING)
            m->state = ST_PAUSED;
        break;
    // Previous (0xA4) and next (0xA6) step through the disk's songs; on Bluetooth either one only
    // marks the phone as playing.
    case 0xA4:
    case 0xA6:
        if (m->source == 2)
            step_song(m, p[2] == 0xA4 ? -1 : 1);
        else if (m->source == 6 && m->bt_connected)
            m->bt_playing = true;
        break;
    case 0xAA: m->repeat_one = !m->repeat_one; break;
    case 0xA2:
        if (m->source == 6 && m->bt_connected)
            m->bt_playing = !m->bt_playing;
        break;
    // Toggles the recorder. The second press saves the file, returns to idle and re-indexes the
    // disk, so the new recording appears as a song.
    case 0xE0:
        if (m->source != 5 || !m->plugged)
            break;
        if (m->state == ST_RECORDING) {
            m->rec_ms = now - m->rec_start;
            write_recording(m);
            m->state = ST_IDLE;
            m->rec_ms = 0;
            index_disk(m);
        } else {
            m->state = ST_RECORDING;
            m->rec_start = now;
            m->rec_ms = 0;
        }
        break;
    default: break;
    }
    // Sent after every three-byte command, whether or not anything changed.
    send_status(m); // the change shows at once
}

} // namespace

// ---- clock and reports

sim_media *sim_media_create(const char *dir)
{
    // A null or empty dir gives a module with no disk that starts on Bluetooth (6). Trailing
    // slashes are trimmed but a lone '/' is kept, so the root's location 0 matches the paths the
    // walk builds.
    auto *m = new sim_media;
    m->dir = dir ? dir : "";
    while (m->dir.size() > 1 && m->dir.back() == '/')
        m->dir.pop_back();
    m->paths.push_back(m->dir);
    m->location_of[m->dir] = 0;
    m->plugged = !m->dir.empty();
    m->source = m->plugged ? 2 : 6;
    index_disk(m);
    return m;
}

void sim_media_free(sim_media *m) { delete m; }

void sim_media_set_output(sim_media *m, sim_media_emit e, void *user)
{
    m->emit = e;
    m->user = user;
}

void sim_media_command(sim_media *m, const uint8_t *payload, int length, uint32_t now)
{
    if (m && payload && length > 0)
        command(m, payload, length, now);
}

int sim_media_total(const sim_media *m) { return int(m->songs.size()); }

// The first tick only sets the clock. At the end of a song, repeat-one restarts it; otherwise the
// next song plays, wrapping from the last to the first. The check uses whole seconds, so a
// 150-second song changes at 150000 ms.
void sim_media_tick(sim_media *m, uint32_t now)
{
    if (!m->started) {
        m->started = true;
        m->last_tick = now;
    }
    uint32_t dt = now - m->last_tick;
    m->last_tick = now;
    if (m->state == ST_PLAYING && m->current >= 0) {
        m->elapsed_ms += dt;
        if (m->elapsed_ms / 1000 >= m->songs[size_t(m->current)].seconds) {
            if (m->repeat_one)
                play(m, m->current);
            else
                step_song(m, 1);
        }
    }
    if (m->state == ST_RECORDING)
        m->rec_ms = now - m->rec_start;
    // last_status starts at 0, so the first tick at 500 ms or later reports.
    if (now - m->last_status >= STATUS_MS) {
        m->last_status = now;
        send_status(m);
    }
    if (m->source == 2 && (m->state == ST_PLAYING || m->state == ST_PAUSED) &&
        now - m->last_progress >= PROGRESS_MS) {
        m->last_progress = now;
        send_progress(m);
    }
}

// ---- control

const char *sim_media_usage()
{
    return "  media plug | unplug    plug the USB disk in (the --media folder) or pull it\n"
           "  media play N           the disk player plays song N (as if chosen on the mixer)\n"
           "  media quiet on|off     the module stops (and resumes) every report\n"
           "  media bt on|off        a Bluetooth phone connects or leaves\n"
           "  media usb-audio on|off a computer opens or closes the USB audio link\n"
           "  media state            source, player state, song and totals\n";
}

bool sim_media_control(sim_media *m, const char *args, std::string *reply)
{
    char what[16] = "", arg[8] = "";
    // Reads a sub-command word and an optional argument of at most 7 characters. 'state' returns
    // its own reply, and every other success answers 'ok'.
    std::sscanf(args, "%15s %7s", what, arg);
    bool on = !std::strcmp(arg, "on"), off = !std::strcmp(arg, "off");
    if (!std::strcmp(what, "plug") || !std::strcmp(what, "unplug")) {
        // Only plugging needs a folder; unplugging always succeeds. Pulling the disk idles the
        // disk player or recorder, so a recording in progress is dropped without a file.
        if (what[0] == 'p' && m->dir.empty()) {
            *reply = "error: no --media folder\n";
            return false;
        }
        m->plugged = what[0] == 'p';
        m->listing_valid = false;
        if (!m->plugged && (m->source == 2 || m->source == 5)) {
            m->state = ST_IDLE;
            m->current = -1;
        }
        index_disk(m);
        send_status(m);
    } else if (!std::strcmp(what, "play")) {
        // N counts songs from 1, as the status does. Playing a song switches to the disk player
        // from idle, even during a recording.
        int n = std::atoi(arg);
        if (!m->plugged || n < 1 || n > int(m->songs.size())) {
            *reply = "error: media play N with N a song on the disk (1.." +
                     std::to_string(m->songs.size()) + ")\n";
            return false;
        }
        m->state = ST_IDLE;
        m->source = 2;
        play(m, n - 1);
        send_status(m);
    } else if (!std::strcmp(what, "quiet") && (on || off)) {
        m->quiet = on;
    } else if (!std::strcmp(what, "bt") && (on || off)) {
        m->bt_connected = on;
        m->bt_playing = false;
        send_status(m);
    } else if (!std::strcmp(what, "usb-audio") && (on || off)) {
        m->usb_audio = on;
        send_status(m);
    } else if (!std::strcmp(what, "state")) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "source %u state %u song %d of %zu elapsed %u disk %s bt %s recordings %d\n",
                      m->source, m->state, m->current + 1, m->songs.size(), m->elapsed_ms / 1000,
                      m->plugged ? "in" : "out", m->bt_connected ? "on" : "off", m->rec_serial);
        *reply = buf;
        return true;
    } else {
        *reply = "error: media plug|unplug|play N|quiet on|off|bt on|off|usb-audio on|off|state\n";
        return false;
    }
    *reply = "ok\n";
    return true;
}

// ---- glue for the simulator program

namespace {

// One module and the last simulator that was passed in; both are shared by the frame, step and
// control entry points below.
sim_media *g_media;
sim_state *g_sim;
// The client whose media frame came last; only that client receives chunked records.
int asking_client = -1;
int owner = -1; // client holding the player (5290), -1 none
uint32_t owner_seen = 0;
// A claim that no write renews within 3.5 s lapses in sim_media_step.
constexpr uint32_t CLAIM_LAPSE_MS = 3500;
// Owner words are 5282..5285, self words 5286..5289, and the claim word is 5290.
constexpr param_id ID_OWNER = 5282, ID_SELF = 5286, ID_CLAIM = 5290;

// Records go to the last asking client if it is still connected; status and progress go to every
// used client.
void glue_emit(void *, bool to_all, const uint8_t *frame, int length)
{
    if (!g_sim)
        return;
    if (!to_all) {
        if (asking_client >= 0 && asking_client < SIM_MAX_CLIENTS &&
            g_sim->clients[asking_client].used)
            sim_send(g_sim, asking_client, frame, length);
        return;
    }
    for (int i = 0; i < SIM_MAX_CLIENTS; i++)
        if (g_sim->clients[i].used)
            sim_send(g_sim, i, frame, length);
}

// The words a client is known by (5286..5289 as it reads them).
void identity(const sim_state *sim, int client, uint16_t out[4])
{
    const sim_client &c = sim->clients[client];
    uint32_t a = c.addr;
    // Word 0 is 0x0100 plus the client's slot; the other three are its port and its stored IPv4
    // address, high half first.
    out[0] = uint16_t(0x0100 | client);
    out[1] = c.port;
    out[2] = uint16_t(a >> 16);
    out[3] = uint16_t(a);
}

// Writes the owner words, with bit 15 of the first set while someone owns the player and all zero
// for -1, and the claim word, then reports the five pairs to every client at once.
void set_owner(sim_state *sim, int client)
{
    owner = client;
    uint16_t id[4] = {0, 0, 0, 0};
    if (client >= 0)
        identity(sim, client, id);
    uint8_t pairs[5 * 4];
    for (int i = 0; i < 4; i++) {
        uint16_t v = uint16_t(i == 0 && client >= 0 ? id[0] | 0x8000 : id[i]);
        sim->words[ID_OWNER + i] = v;
        frame_put16(pairs + 4 * i, ID_OWNER + i);
        frame_put16(pairs + 4 * i + 2, v);
    }
    sim->words[ID_CLAIM] = client >= 0 ? 1 : 0;
    frame_put16(pairs + 16, ID_CLAIM);
    frame_put16(pairs + 18, sim->words[ID_CLAIM]);
    sim_report(sim, -1, pairs, 5);
}

} // namespace

bool sim_media_open(const char *dir)
{
    // Closing first frees any earlier module and clears ownership. A non-empty dir must be a
    // directory, and an empty or null one opens a module with no disk.
    sim_media_close();
    std::error_code ec;
    if (dir && *dir && !fs::is_directory(dir, ec))
        return false;
    g_media = sim_media_create(dir);
    return true;
}

void sim_media_close()
{
    sim_media_free(g_media);
    g_media = nullptr;
    owner = -1;
}

bool sim_media_frame(sim_state *sim, int client, uint8_t code, const uint8_t *pl, int n)
{
    if (!g_media)
        return false;
    g_sim = sim;
    bool known = client >= 0 && client < SIM_MAX_CLIENTS;
    // Media frames return true. Media commands from a client that does not hold the player are
    // dropped, though that client still becomes the asking client.
    if (code == MSG_MEDIA_43) {
        asking_client = client;
        // Only the client holding the player commands it.
        if (owner < 0 || owner == client)
            sim_media_command(g_media, pl, n, sim_now());
        return true;
    }
    // Before a read, the self words are set to the reading client's identity, so each client
    // reading 5286..5289 sees itself.
    if (code == MSG_READ && known) {
        // Each client reads its own identity words.
        uint16_t id[4];
        identity(sim, client, id);
        for (int i = 0; i < 4; i++)
            sim->words[ID_SELF + i] = id[i];
        return false;
    }
    if (code == MSG_WRITE && known) {
        // Scans every complete 4-byte pair of the write; a trailing partial pair is ignored.
        for (int i = 0; i + 3 < n; i += 4) {
            if (frame_get16(pl + i) != ID_CLAIM)
                continue;
            bool claim = frame_get16(pl + i + 2) != 0;
            // A claim is taken when nobody owns the player, or renewed when the owner sends it,
            // and either refreshes owner_seen. A claim from another client is ignored, and only
            // the owner can release.
            if (claim && (owner < 0 || owner == client)) {
                owner_seen = sim_now();
                if (owner != client) {
                    // The claimant learns its own words first, so that it
                    // recognises itself in the owner words that follow.
                    uint16_t id[4];
                    identity(sim, client, id);
                    uint8_t pairs[16];
                    for (int k = 0; k < 4; k++) {
                        sim->words[ID_SELF + k] = id[k];
                        frame_put16(pairs + 4 * k, ID_SELF + k);
                        frame_put16(pairs + 4 * k + 2, id[k]);
                    }
                    uint8_t frame[32];
                    int len = frame_build(frame, sizeof frame, MSG_CHANGE, pairs, 16);
                    if (len > 0)
                        sim_send(sim, client, frame, len);
                    set_owner(sim, client);
                }
            } else if (!claim && owner == client) {
                set_owner(sim, -1);
            }
        }
        // Another client's write cannot take the claim away: the word keeps
        // its value once the write is stored (restored in sim_media_step).
    }
    return false;
}

void sim_media_step(sim_state *sim, uint32_t now)
{
    if (!g_media)
        return;
    g_sim = sim;
    // Ownership lapses when the owner's slot is freed or the claim has not been renewed for more
    // than 3.5 s. Otherwise, if a stored write changed the claim word, set_owner writes it back to
    // 1 and reports the owner words again.
    if (owner >= 0 && (!sim->clients[owner].used || now - owner_seen > CLAIM_LAPSE_MS))
        set_owner(sim, -1);
    else if (owner >= 0 && sim->words[ID_CLAIM] != 1)
        set_owner(sim, owner);
    // The output is wired on every step and control call, so frames always go out through the
    // current simulator.
    sim_media_set_output(g_media, glue_emit, nullptr);
    sim_media_tick(g_media, now);
}

bool sim_media_run(sim_state *sim, const char *args, std::string *reply)
{
    if (!g_media) {
        *reply = "error: no media module (start with --media DIR)\n";
        return false;
    }
    g_sim = sim;
    sim_media_set_output(g_media, glue_emit, nullptr);
    return sim_media_control(g_media, args, reply);
}
