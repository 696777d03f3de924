// Mouse report kinds: the window system's mouse message numbers, one click queue each.
#pragma once

constexpr int WM_MOUSEMOVE = 512;
constexpr int WM_LBUTTONDOWN = 513;
constexpr int WM_LBUTTONUP = 514;
constexpr int WM_LBUTTONDBLCLK = 515;
constexpr int WM_RBUTTONDOWN = 516;
constexpr int WM_RBUTTONUP = 517;
constexpr int WM_RBUTTONDBLCLK = 518;
constexpr int WM_MBUTTONDOWN = 519;
constexpr int WM_MBUTTONUP = 520;
constexpr int WM_MBUTTONDBLCLK = 521;
constexpr int WM_MOUSEWHEEL = 522;

constexpr int MOUSE_FIRST_KIND = WM_MOUSEMOVE;
constexpr int MOUSE_LAST_KIND = WM_MOUSEWHEEL;
