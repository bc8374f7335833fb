#pragma once
// A picture drawn on through a canvas. Its pixels start as a background colour that no drawing of the tests
// uses, so that what a painter left untouched shows.
#include "Graphics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline constexpr TColor Sentinel = 0x123456;

using PixelSet = std::set<std::pair<int, int>>;

struct Surface {
    QImage image;
    TCanvas canvas;
    TColor background;

    Surface(int w, int h, TColor back = Sentinel, QImage::Format format = QImage::Format_ARGB32)
        : image(w, h, format), canvas(&image), background(back)
    {
        image.fill(ColorToQColor(back));
    }
    TColor At(int x, int y) const { return canvas.Pixels(x, y); }

    PixelSet Having(const std::function<bool(TColor)> &test) const
    {
        PixelSet s;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (test(At(x, y)))
                    s.insert({x, y});
        return s;
    }
    PixelSet Having(TColor color) const
    {
        return Having([color](TColor c) { return c == color; });
    }
    PixelSet Changed() const
    {
        return Having([this](TColor c) { return c != background; });
    }
    bool Untouched() const { return Changed().empty(); }

    // The smallest rectangle holding every pixel that fits the test; empty when none does.
    TRect Box(const std::function<bool(TColor)> &test) const
    {
        TRect box{image.width(), image.height(), 0, 0};
        for (const auto &[x, y] : Having(test))
            box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                   std::max(box.Bottom, y + 1)};
        return box.Right > box.Left ? box : TRect{};
    }
    TRect Ink() const
    {
        return Box([this](TColor c) { return c != background; });
    }
    bool SameAs(const Surface &other) const { return image == other.image; }

    // Every pixel against a picture of letters; '.' is the background.
    void ExpectPicture(const std::vector<std::string> &rows, const std::map<char, TColor> &colours) const
    {
        ASSERT_EQ(int(rows.size()), image.height());
        for (int y = 0; y < image.height(); ++y) {
            ASSERT_EQ(int(rows[size_t(y)].size()), image.width());
            for (int x = 0; x < image.width(); ++x) {
                const char c = rows[size_t(y)][size_t(x)];
                const TColor expected = c == '.' ? background : colours.at(c);
                EXPECT_EQ(At(x, y), expected) << "at " << x << "," << y << " ('" << c << "')";
            }
        }
    }
};
