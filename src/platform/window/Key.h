#pragma once

namespace VRN::Key {

// The engine's own key codes, independent of the window library. Letters and
// digits are their lower-case ASCII codes.
enum Code : int {
    Unknown = 0, // a key without an engine code

    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Period = 46,

    Num0 = 48, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,

    A = 97, B, C, D, E, F, G, H, I, J, K, L, M,
    N, O, P, Q, R, S, T, U, V, W, X, Y, Z,

    Delete = 127,

    Up = 273,
    Down = 274,
    Right = 275,
    Left = 276,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,

    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,

    LeftAlt = 297,
    LeftControl = 298,
    LeftShift = 299,
    RightAlt = 300,
    RightControl = 301,
    RightShift = 302,
};

// Size of a table indexed by Code (the input manager's key flags).
constexpr int COUNT = 304;

constexpr bool isModifier(Code code) { return code >= LeftAlt && code <= RightShift; }

} // namespace VRN::Key
