// Measures what the terminal renderer writes: a full repaint of a screen full of frames, a
// change of one cell, a changed row, and a new screen of frames over the old one; and how long
// a render takes. Targets: one cell under 32 bytes, a full repaint under 16 KB.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/terminal_renderer.h"

namespace {

using torvela::platform::RenderSettings;
using torvela::platform::TerminalRenderer;
using torvela::platform::VideoMemory;

// Column and row count from 1. A cell takes two adjacent bytes of the page, the character first
// and its attribute after it.
void put(VideoMemory& video, int column, int row, std::uint8_t character, std::uint8_t attribute)
{
    video.colour_page[VideoMemory::cell_offset(column, row)] = character;
    video.colour_page[VideoMemory::cell_offset(column, row) + 1] = attribute;
}

// Frames side by side and nested until the screen is full, in the default colours.
VideoMemory screen_of_frames(int shift)
{
    VideoMemory video;
    const std::uint8_t colours[] = {0x17, 0x1B, 0x1C, 0x20, 0x1E, 0x78};
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            put(video, column, row, ' ', 0x17);
        }
    }
    // Each frame takes the next of the six colours. Starting one step later gives every frame
    // another attribute, because neighbours in the table differ, the last and first included; the
    // characters stay the same.
    int k = shift;
    // Tops run from 1 to 22 and lefts from 1 to 71, which makes 64 frames of 10 by 3 cells. Row 25
    // stays blank.
    for (int top = 1; top + 2 <= 25; top += 3) {
        for (int left = 1; left + 9 <= 80; left += 10) {
            const std::uint8_t a = colours[k++ % 6];
            const int right = left + 9, bottom = top + 2;
            for (int c = left + 1; c < right; ++c) {
                put(video, c, top, 205, a);
                put(video, c, bottom, 205, a);
            }
            put(video, left, top, 201, a);
            put(video, right, top, 187, a);
            put(video, left, bottom, 200, a);
            put(video, right, bottom, 188, a);
            put(video, left, top + 1, 186, a);
            put(video, right, top + 1, 186, a);
            for (int c = left + 1; c < right; ++c) {
                put(video, c, top + 1, static_cast<std::uint8_t>('A' + (c + top) % 26), a);
            }
        }
    }
    video.cursor_start = 32;
    return video;
}

// A target of 0 means there is none. A size equal to the target counts as missed.
void report(const char* what, std::size_t bytes, std::size_t target)
{
    if (target > 0) {
        std::printf("%-44s %6zu bytes  (target < %zu: %s)\n", what, bytes, target,
                    bytes < target ? "met" : "MISSED");
    } else {
        std::printf("%-44s %6zu bytes\n", what, bytes);
    }
}

}  // namespace

int main()
{
    for (const bool utf8 : {true, false}) {
        std::printf("%s\n", utf8 ? "UTF-8 terminal:" : "ASCII terminal:");
        TerminalRenderer renderer(RenderSettings{utf8, true, 80, 25});
        VideoMemory video = screen_of_frames(0);
        report("full repaint, screen of frames", renderer.render(video).size(), 16384);

        // Attribute 0x4F occurs nowhere in the frames, so this change needs a new colour; the next
        // case repeats it to measure a change without one.
        put(video, 40, 12, 'X', 0x4F);
        report("one cell changed (new colour)", renderer.render(video).size(), 32);
        put(video, 12, 20, 'Y', 0x4F);
        report("one cell elsewhere, in the last cell's colour", renderer.render(video).size(), 32);

        // The cursor change is rendered once without being counted, so that the next figure is
        // that of the single cell at column 70, row 3.
        video.cursor_start = 6;
        video.cursor_column = 10;
        video.cursor_row = 20;
        (void)renderer.render(video);
        put(video, 70, 3, 'Z', 0x17);
        report("one cell changed, cursor shown elsewhere", renderer.render(video).size(), 32);

        // The row was blank until now and gets no spaces, so all 80 cells change.
        for (int column = 1; column <= 80; ++column) {
            put(video, column, 25, static_cast<std::uint8_t>('a' + column % 26), 0x1E);
        }
        report("one row rewritten", renderer.render(video).size(), 0);

        const VideoMemory other = screen_of_frames(1);
        report("new screen of frames over the old", renderer.render(other).size(), 16384);
        // The same screen was rendered just before; without this call the figure would be that of
        // an unchanged screen.
        renderer.invalidate();
        report("full repaint after a resize", renderer.render(other).size(), 16384);
    }

    // Time of a render with nothing changed (the common case while polling) and with one cell.
    TerminalRenderer renderer;
    VideoMemory video = screen_of_frames(0);
    (void)renderer.render(video);
    constexpr int rounds = 20000;
    auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    for (int i = 0; i < rounds; ++i) {
        // Ten passes over the 2000 cells: round 85 writes 'h' at column 6, row 2. Since 2000 is
        // not a multiple of 26, a cell gets a different letter on the next pass, so every round
        // has a real change to render.
        put(video, 1 + i % 80, 1 + (i / 80) % 25, static_cast<std::uint8_t>('a' + i % 26), 0x17);
        total += renderer.render(video).size();
    }
    auto elapsed =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
    std::printf("render with one changed cell: %.2f us each (%zu bytes in all)\n",
                elapsed.count() / rounds, total);
    start = std::chrono::steady_clock::now();
    // The loop above has already rendered its last change, so nothing differs from here on.
    for (int i = 0; i < rounds; ++i) {
        total += renderer.render(video).size();
    }
    elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
    std::printf("render with nothing changed: %.2f us each\n", elapsed.count() / rounds);
    // A missed byte target shows in the printed lines only, not in the exit status.
    return 0;
}
