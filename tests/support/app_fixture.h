// A test application on the virtual host, with helpers to read the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/pc_keys.h"
#include "platform/virtual_host.h"

namespace torvela::testing {

struct TestApp {
    platform::VirtualHost host;
    std::unique_ptr<App> app = std::make_unique<App>(host);

    // Text of a screen row, columns from..to (1-based, inclusive), as stored bytes.
    [[nodiscard]] std::string row_text(int row, int from = 1, int to = 80) const;
    [[nodiscard]] std::uint8_t char_at(int column, int row) const
    {
        return app->video.character_at(column, row);
    }
    [[nodiscard]] std::uint8_t attr_at(int column, int row) const
    {
        return app->video.attribute_at(column, row);
    }
    // What a screen row shows, as UTF-8: each cell's character (a combining mark after it), or
    // the glyph of its code page 437 byte; columns from..to.
    [[nodiscard]] std::string row_glyphs(int row, int from = 1, int to = 80) const;
    // Whether the screen holds the text anywhere on a row.
    [[nodiscard]] bool screen_contains(const std::string& text) const;
    [[nodiscard]] std::string screen_dump() const;  // all rows, for failure messages
};

// The attributes of colours 1 to 6 in a fresh App's default colour set, for checking cells.
namespace colours {
inline constexpr std::uint8_t colour1 = 23;
inline constexpr std::uint8_t colour2 = 27;
inline constexpr std::uint8_t colour3 = 28;
inline constexpr std::uint8_t colour4 = 32;
inline constexpr std::uint8_t colour5 = 30;
inline constexpr std::uint8_t colour6 = 120;
}  // namespace colours

}  // namespace torvela::testing
