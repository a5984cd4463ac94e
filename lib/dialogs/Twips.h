#pragma once
// Layout measures are given in twips (1/1440 inch); the windows are laid out
// at 96 dots per inch, fifteen twips to the pixel.

namespace velmarp {

constexpr int TwipsPerPixel = 15;
constexpr int Px(int twips) { return twips / TwipsPerPixel; }
constexpr int Twips(int pixels) { return pixels * TwipsPerPixel; }

}  // namespace velmarp
