// A small program on the real terminal host for the end-to-end tests: it draws a frame, then
// writes every key it decodes and every mouse change to a log file, one line each:
//   READY <pid>        after the first screen is shown
//   K <code> <scan>    a key
//   V <vertical>       the mouse pointer's vertical position changed
//   P <state>          a button press (the button-state word)
//   HANGUP             the hang-up handler ran (SIGHUP, SIGTERM, terminal gone)
//   RAN <status>       Ctrl-\ (28) ran "stty -a > LOGFILE.run" with the terminal handed over
//   FLUSHED <c> <s>    Ctrl-^ (30) kept the probe busy for a second without looking at the
//                      keyboard, then dropped the keys typed while busy: the last one dropped,
//                      or "FLUSHED none"
// Ctrl-] (29) ends it normally.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/terminal_host.h"

namespace {

using torvela::platform::VideoMemory;

void put(VideoMemory& video, int column, int row, std::uint8_t character, std::uint8_t attribute)
{
    video.colour_page[VideoMemory::cell_offset(column, row)] = character;
    video.colour_page[VideoMemory::cell_offset(column, row) + 1] = attribute;
}

void put_text(VideoMemory& video, int column, int row, const std::string& text,
              std::uint8_t attribute)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        put(video, column + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]),
            attribute);
    }
}

void draw(VideoMemory& video)
{
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            put(video, column, row, ' ', 0x07);
        }
    }
    const std::uint8_t frame = 0x1E;  // bright yellow on blue
    for (int column = 2; column < 40; ++column) {
        put(video, column, 1, 205, frame);
        put(video, column, 6, 205, frame);
    }
    for (int row = 2; row < 6; ++row) {
        put(video, 1, row, 186, frame);
        put(video, 40, row, 186, frame);
        for (int column = 2; column < 40; ++column) {
            put(video, column, row, ' ', frame);
        }
    }
    put(video, 1, 1, 201, frame);
    put(video, 40, 1, 187, frame);
    put(video, 1, 6, 200, frame);
    put(video, 40, 6, 188, frame);
    put_text(video, 3, 2, "KEY PROBE", frame);
    // Control bytes as content: their pictures, never control characters.
    put(video, 3, 4, 1, 0x4F);
    put(video, 4, 4, 13, 0x4F);
    put(video, 5, 4, 27, 0x4F);
    put(video, 6, 4, 127, 0x4F);
    video.cursor_start = 32;
}

void log_line(std::FILE* log, const std::string& line)
{
    std::fputs((line + "\n").c_str(), log);
    std::fflush(log);
}

std::string on_hang_up(void* context)
{
    log_line(static_cast<std::FILE*>(context), "HANGUP");
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvela_key_probe LOGFILE\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[1], "a");
    if (log == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    auto host = torvela::platform::make_terminal_host();
    if (!host) {
        std::fprintf(stderr, "torvela_key_probe: not on a terminal\n");
        return 2;
    }
    host->set_hang_up_handler(on_hang_up, log);
    VideoMemory video;
    draw(video);
    int exit_code = 0;
    try {
        host->present(video);
        log_line(log, "READY " + std::to_string(getpid()));
        int vertical = host->mouse_vertical();
        for (;;) {
            host->wait_input(video);
            const std::uint16_t pressed = host->mouse_press_state();
            if (pressed != 0) {
                log_line(log, "P " + std::to_string(pressed));
            }
            if (host->mouse_vertical() != vertical) {
                vertical = host->mouse_vertical();
                log_line(log, "V " + std::to_string(vertical));
            }
            while (host->key_waiting()) {
                const auto key = host->take_key();
                host->mark_ready();
                log_line(log, "K " + std::to_string(key.code) + " " + std::to_string(key.scan));
                put_text(video, 3, 8,
                         "last key " + std::to_string(key.code) + " " + std::to_string(key.scan) +
                             "     ",
                         0x07);
                if (key.code == 29) {
                    throw torvela::platform::ProgramExit(0);
                }
                if (key.code == 30) {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    const auto dropped = host->discard_keys_typed_while_busy(100);
                    log_line(log, dropped ? "FLUSHED " + std::to_string(dropped->code) + " " +
                                                std::to_string(dropped->scan)
                                          : std::string("FLUSHED none"));
                }
                if (key.code == 28) {
                    const int status = host->run_program(
                        "sh", {"-c", "stty -a > \"$1\"", "sh", std::string(argv[1]) + ".run"}, "");
                    log_line(log, "RAN " + std::to_string(status));
                }
            }
        }
    } catch (const torvela::platform::ProgramExit& exit) {
        exit_code = exit.code();
    }
    host.reset();
    std::fclose(log);
    return exit_code;
}
