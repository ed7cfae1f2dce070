/*
 * Turns a 16 by 16 character map into an image and, on Linux, wraps that image as the mouse
 * cursor; other platforms get JUCE's stock cursor.
 */
#include "ui/lookandfeel/DragHandCursor.h"

namespace brevalon
{
juce::Image draggingHandImage()
{
    // '#' outline, 'o' inside, '.' transparent.
    static constexpr const char* rows[16] = {
        ".......##.......", "...##.#oo###....", "..#oo##oo#oo#...", "..#oo##oo#oo#.#.",
        "...#oo#oo#oo##o#", "...#oo#oo#oo#oo#", ".##.#ooooooo#oo#", "#oo##oooooooooo#",
        "#ooo#ooooooooo#.", ".#oooooooooooo#.", "..#ooooooooooo#.", "..#oooooooooo#..",
        "...#ooooooooo#..", "....#ooooooo#...", ".....#oooooo#...", ".....#oooooo#...",
    };
    // The image starts cleared to transparent, so the loop can skip '.' cells.
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (rows[y][x] != '.')
                image.setPixelAt (x, y, rows[y][x] == '#' ? juce::Colours::black : juce::Colours::white);
    return image;
}

juce::MouseCursor draggingHandCursor()
{
#if JUCE_LINUX
    // The hot spot is column 8, row 7, counted from 0 at the top left.
    return juce::MouseCursor (draggingHandImage(), 8, 7);
#else
    return juce::MouseCursor::DraggingHandCursor;
#endif
}
} // namespace brevalon
