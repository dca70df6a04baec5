#pragma once
// The 58 named draw layers. A layer is the most significant field of the
// render key, so layers draw in ascending value; each has a parallax factor
// and is drawn either in world space (camera view, parallaxed) or in screen
// space (no view transform).
#include <cstdint>

namespace VRN {

class Layer {
public:
    // Labels in data differ from these identifiers where they hold blanks or
    // dots ("back08.Parallax", "UI world 1", "camera1.fb0"); see label().
    enum Value : uint32_t {
        back = 0,
        backParallax10 = 1,
        backParallax09 = 2,
        backParallax08 = 3,
        backParallax07 = 4,
        backParallax06 = 5,
        backParallax05 = 6,
        backParallax04 = 7,
        backParallax03 = 8,
        backParallax02 = 9,
        backParallax01 = 10,
        back09 = 11,
        back08Parallax = 12,
        back08 = 13,
        back07Parallax = 14,
        back07 = 15,
        back06Parallax = 16,
        back06 = 17,
        back05Parallax = 18,
        back05 = 19,
        back04Parallax = 20,
        back04 = 21,
        back03Parallax = 22,
        back03 = 23,
        back02 = 24,
        back01 = 25,
        main = 26,
        triggers = 27,
        particles = 28,
        front01 = 29,
        front02 = 30,
        front03 = 31,
        front04 = 32,
        front05 = 33,
        front06 = 34,
        frontParallax01 = 35,
        frontParallax02 = 36,
        frontParallax03 = 37,
        front = 38,
        VarnelDirectorsCamFb0 = 39,
        camera1Fb0 = 40,
        camera2Fb0 = 41,
        VarnelDirectorsCamFb1 = 42,
        camera1Fb1 = 43,
        camera2Fb1 = 44,
        VarnelDirectorsCamFb2 = 45,
        camera1Fb2 = 46,
        camera2Fb2 = 47,
        lighting = 48,
        UIWorld = 49,
        UIWorld1 = 50,
        UIWorld2 = 51,
        UI = 52,
        UI1 = 53,
        UI2 = 54,
        UI_EDITOR_WORLD = 55,
        UI_EDITOR = 56,
        none = 57,
    };
    static constexpr unsigned Count = 58;

    // Which of a camera's passes draws a layer: scene (window, or the first
    // post-process framebuffer), display (into the window after the scene,
    // only with post-processing), window (into the window either way) or
    // never.
    enum class Pass : uint8_t { scene, display, window, never };

    // Indexed by layer value; 0 means no parallax.
    static float parallaxFactors[Count];

    // Out-of-range values answer 0 / world / never / null instead of reading
    // past the tables.
    static float parallaxFactor(uint32_t layer);
    static bool isScreenLayer(uint32_t layer);
    static bool isWorldLayer(uint32_t layer) { return layer < Count && !isScreenLayer(layer); }
    static Pass pass(uint32_t layer);
    // The label used in data ("UI world 1"); null out of range.
    static const char* label(uint32_t layer);
    // Layer of a label compared as text; `fallback` when no layer has it.
    static Value fromLabel(const char* text, Value fallback = none);

    // Registers the enum "Layer" (tag 48) and sets the parallax factors.
    static void preMain();
    // Restores the non-zero factors of the table, leaving the others.
    static void setParallaxFactors();
    static void clearParallaxFactors();
};

} // namespace VRN
