// ShortString: a text of at most Capacity code-page-437 bytes, the unit in which every text of
// the program and of its files is held. Assigning a longer text cuts it to the capacity, so a
// value can never outgrow the field it is stored in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvela {

template <std::size_t Capacity>
class ShortString {
    static_assert(Capacity > 0 && Capacity <= 255, "a ShortString has a one-byte length");

public:
    static constexpr std::size_t capacity = Capacity;

    ShortString() = default;
    ShortString(std::string_view text) { assign(text); }  // NOLINT: cutting conversion wanted
    ShortString(const char* text) { assign(text); }       // NOLINT
    template <std::size_t Other>
    ShortString(const ShortString<Other>& other)
    {
        assign(other.view());
    }  // NOLINT

    ShortString& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    ShortString& operator=(const char* text)
    {
        assign(text);
        return *this;
    }
    template <std::size_t Other>
    ShortString& operator=(const ShortString<Other>& other)
    {
        assign(other.view());
        return *this;
    }

    void assign(std::string_view text)
    {
        length_ = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
        std::copy_n(text.data(), length_, chars_.data());
    }

    [[nodiscard]] std::size_t size() const { return length_; }
    [[nodiscard]] std::size_t length() const { return length_; }
    [[nodiscard]] bool empty() const { return length_ == 0; }
    [[nodiscard]] std::string_view view() const { return {chars_.data(), length_}; }
    [[nodiscard]] std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT: reads like the text itself

    // 0-based access to the characters in use.
    [[nodiscard]] char operator[](std::size_t i) const { return chars_[i]; }
    char& operator[](std::size_t i) { return chars_[i]; }
    [[nodiscard]] unsigned char byte(std::size_t i) const
    {
        return static_cast<unsigned char>(chars_[i]);
    }

    void clear() { length_ = 0; }
    // Shortens or lengthens within the capacity; new characters are blanks.
    void resize(std::size_t n)
    {
        n = std::min(n, Capacity);
        for (std::size_t i = length_; i < n; ++i) {
            chars_[i] = ' ';
        }
        length_ = static_cast<std::uint8_t>(n);
    }
    // Appends as far as the capacity allows.
    ShortString& operator+=(std::string_view text)
    {
        const std::size_t room = Capacity - length_;
        const std::size_t n = std::min(room, text.size());
        std::copy_n(text.data(), n, chars_.data() + length_);
        length_ = static_cast<std::uint8_t>(length_ + n);
        return *this;
    }
    ShortString& operator+=(char c)
    {
        if (length_ < Capacity) {
            chars_[length_++] = c;
        }
        return *this;
    }

private:
    std::uint8_t length_ = 0;
    std::array<char, Capacity> chars_{};
};

// Byte-wise comparison as the stored texts compare: character codes as unsigned bytes, a
// shorter text that is a prefix of a longer one comes first.
int compare_text(std::string_view a, std::string_view b);

template <std::size_t A, std::size_t B>
bool operator==(const ShortString<A>& a, const ShortString<B>& b)
{
    return a.view() == b.view();
}
template <std::size_t A>
bool operator==(const ShortString<A>& a, std::string_view b)
{
    return a.view() == b;
}
template <std::size_t A>
bool operator==(const ShortString<A>& a, const char* b)
{
    return a.view() == std::string_view(b);
}

}  // namespace torvela
