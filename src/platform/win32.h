// Our own compact stand-in for the Win32 USER, GDI and KERNEL services the
// game calls. Only the names and members the game uses exist; behaviour is
// provided by the current host (see host.h) and by our software GDI.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int;
using SHORT = int16_t;
using HRESULT = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;

// BOOL is a plain int, so a value such as 2 counts as true in an if and yet differs from TRUE.
// Test results for nonzero rather than comparing them with TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are distinct opaque pointer types, as on the platform.
struct Window;
struct ModuleInstance;
// Defined in win32/icon_resource.h; code that only passes an HICON along needs no more than this
// name.
struct IconResource;
struct CursorResource;
struct DeviceContext;
// The virtual destructor lets an object be deleted through an HGDIOBJ and makes the type
// polymorphic, so dynamic_cast can tell which kind a handle refers to.
struct GdiObject {
  virtual ~GdiObject() = default;
};
struct GdiBitmap;
struct GdiFont;
struct GdiBrush;
using HWND = Window*;
using HINSTANCE = ModuleInstance*;
using HMODULE = ModuleInstance*;
using HICON = IconResource*;
using HCURSOR = CursorResource*;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiBitmap*;
using HFONT = GdiFont*;
using HBRUSH = GdiBrush*;
using HMENU = void*;
using HANDLE = void*;

// Result codes and tests.
inline constexpr HRESULT S_OK = 0;
// Positive, so SUCCEEDED accepts it. CoInitialize returns it for a nested call, which makes a test
// against S_OK alone wrong there.
inline constexpr HRESULT S_FALSE = 1;
// The cast turns the top bit into the sign: 0x80004005 becomes -2147467259. FAILED looks at
// nothing but that sign, so every failure code here needs the bit set.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// By the Win32 convention right and bottom lie just past the area, so a width is right - left: 10
// to 30 covers the 20 columns 10 through 29.
struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

// The result is unsigned. A coordinate that may be negative has to go through SHORT first: -5 is
// packed as 0xFFFB, which reads as 65531 until it is cast.
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 and ignores anything above them where uintptr_t has 64 bits. The sign is
// lost here too: a wheel turn of -120 comes out as 0xFF88, or 65416, until cast to SHORT.
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Masking low keeps a negative value's sign bits out of the high half: (-1, 2) gives 0x0002FFFF,
// where an unmasked low would give 0xFFFFFFFF. With a 64-bit LPARAM the result is zero-extended,
// so it is not negative even when high is.
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}
// Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF. IconResource keeps red in bits 16 to 23
// instead, so the two forms cannot be mixed without swapping red and blue. A component outside
// 0..255 wraps, 256 becoming 0.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// ---- Windows and messages -------------------------------------------------

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;  // HIWORD(wParam): the signed distance, 120 a notch
// Wheel distances need not be whole notches. Integer division drops the rest (60 / 120 is 0), so a
// reader counting notches has to carry the remainder over.
inline constexpr int WHEEL_DELTA = 120;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
  HICON hIconSm;
};

inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
// The smallest int, a marker and not a position. Compare with it before doing arithmetic on the
// value, since subtracting even 1 from it overflows.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;

// Zero, so no bit test can find it; a caller's choice shows only in whether PM_REMOVE is set.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// ---- Message boxes ---------------------------------------------------------

inline constexpr UINT MB_OK = 0x00000000;
// The masks split a type into independent fields: MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2 is
// 0x114, which yields 0x4, 0x10 and 0x100. MB_OK is zero and can be recognised only by comparing
// the masked buttons with it.
inline constexpr UINT MB_TYPEMASK = 0x0000000F;  // the buttons
inline constexpr UINT MB_DEFMASK = 0x00000F00;   // the default button
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONMASK = 0x000000F0;  // the icon
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Text and caption are CP949 byte strings.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// ---- Input ------------------------------------------------------------------

inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
// Keys the game itself never reads; the player's layer does.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;  // VK_F1 + n - 1 is Fn, up to F12
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F12 = 0x7B;
// A game controller's buttons; the stick past its dead zone is the D-pad.
inline constexpr int VK_GAMEPAD_A = 0xC3;
inline constexpr int VK_GAMEPAD_B = 0xC4;
inline constexpr int VK_GAMEPAD_X = 0xC5;
inline constexpr int VK_GAMEPAD_Y = 0xC6;
inline constexpr int VK_GAMEPAD_RIGHT_SHOULDER = 0xC7;
inline constexpr int VK_GAMEPAD_LEFT_SHOULDER = 0xC8;
// The codes jump from 0xC8 to 0xCB, so a loop over the whole controller range meets two values
// that have no name here.
inline constexpr int VK_GAMEPAD_DPAD_UP = 0xCB;
inline constexpr int VK_GAMEPAD_DPAD_DOWN = 0xCC;
inline constexpr int VK_GAMEPAD_DPAD_LEFT = 0xCD;
inline constexpr int VK_GAMEPAD_DPAD_RIGHT = 0xCE;
inline constexpr int VK_GAMEPAD_MENU = 0xCF;  // Start
inline constexpr int VK_GAMEPAD_VIEW = 0xD0;  // Back
// Letters and digits use their upper-case ASCII codes ('A', '0').

SHORT GetAsyncKeyState(int virtualKey);

// ---- Resources, modules, kernel ---------------------------------------------

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;
inline constexpr UINT LR_CREATEDIBSECTION = 0x00002000;

// A resource named by number, as MAKEINTRESOURCE does.
inline const char* MAKEINTRESOURCEA(uintptr_t id) { return reinterpret_cast<const char*>(id); }
// The pointer holds the number 32512 and no text lies behind it. Code given such a name must
// recognise the small value before reading it as a string. It is const and not constexpr because
// reinterpret_cast is not allowed in a constant expression.
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);

HMODULE GetModuleHandleA(const char* moduleName);
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// Bitmap by name: the executable's resource table first (when instance is
// given and LR_LOADFROMFILE is not), else a BMP file relative to the game
// directory with Windows-name rules. Returns an HBITMAP, or null.
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);

void OutputDebugStringA(const char* text);

inline constexpr UINT CP_ACP = 0;
inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
// wideCount counts wchar_t units, not bytes, and wchar_t has 32 bits on Linux and macOS against 16
// on Windows. Size buffers with sizeof(wchar_t), never with 2.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int byteCount, wchar_t* wide, int wideCount);
inline constexpr UINT CP_UTF8 = 65001;
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int wideCount, char* text, int byteCount,
                        const char* defaultChar, BOOL* usedDefault);

// ---- GDI --------------------------------------------------------------------

inline constexpr int WHITE_BRUSH = 0;
HGDIOBJ GetStockObject(int object);

// Step from row to row by bmWidthBytes, not by the width times the pixel size, because rows are
// padded: five 24-bit pixels take 15 bytes but a row of 16.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr int FW_BOLD = 700;
inline constexpr DWORD HANGUL_CHARSET = 129;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD DEFAULT_QUALITY = 0;
inline constexpr DWORD DEFAULT_PITCH = 0;
inline constexpr DWORD FF_DONTCARE = 0;

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// In the Win32 contract this returns the object selected before. Callers keep it and select it
// back before deleting their own, since an object should not be deleted while a DC still holds it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, void* out);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
// In Win32 a negative height asks for the height of the characters and a positive one for that of
// the whole cell, so the sign matters as well as the size.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName);
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
// byteCount is in bytes, not characters: a Hangul syllable takes two in CP949, so a count that
// stops between them cuts the syllable in half.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int byteCount);
int DrawTextA(HDC dc, const char* text, int byteCount, RECT* rect, UINT format);
int lstrlenA(const char* text);
