// Graphics: device contexts, pens, brushes, bitmaps, regions, fonts, text and icons.
//
// Every drawing lands in a 32-bit rt::Surface. A device context is either a
// surface context made by the window layer (GetDC, BeginPaint), a memory context
// (CreateCompatibleDC) drawing into the bitmap selected into it, or an
// information context (CreateDC("DISPLAY")) that measures but draws nothing.
//
// GDI objects are 16-bit handles in the range 0x4000-0xBFFF, issued by one table
// for pens, brushes, fonts, bitmaps, regions, device contexts and icons. Stock
// objects are never deleted. Deleting an object that is still selected into a
// context succeeds, but the object lives on until it is deselected, so a
// context never draws with a freed object.
//
// Monochrome bitmaps hold only black (0) and white (1) pixels. As on the classic
// system, copying monochrome to colour paints 0 bits in the destination's text
// colour and 1 bits in its background colour; copying colour to monochrome gives
// 1 where the source pixel equals the source's background colour. A monochrome
// pattern brush paints 0 bits in the text colour and 1 bits in the background
// colour of the context it is used in.
//
// Text is in the Windows-1252 code page. Glyphs come from FreeType through
// fontconfig; see runtime/gdi/FontCache.cpp for how face names resolve.
#pragma once

#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/surface.h"
#include "runtime/types.h"

RT_API_BEGIN

// ---------------------------------------------------------------------------
// Structures

struct BITMAP {
  int bmType;
  int bmWidth;
  int bmHeight;
  int bmWidthBytes;   // bytes per scan line, rounded up to a 16-bit boundary
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  LPVOID bmBits;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

// The on-disk headers keep their exact byte layout (little-endian).
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;        // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 0x04;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;    // only x is used
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  intptr_t lbHatch;   // hatch style, or the pattern bitmap for BS_PATTERN
};

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
  int lfHeight;
  int lfWidth;
  int lfEscapement;
  int lfOrientation;
  int lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRIC {
  int tmHeight;
  int tmAscent;
  int tmDescent;
  int tmInternalLeading;
  int tmExternalLeading;
  int tmAveCharWidth;
  int tmMaxCharWidth;
  int tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int tmOverhang;
  int tmDigitizedAspectX;
  int tmDigitizedAspectY;
};

// ---------------------------------------------------------------------------
// Constants (classic values)

// Ternary raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mapping modes (only MM_TEXT is drawn; the others are accepted and remembered).
constexpr int MM_TEXT = 1;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles.
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Object types answered by rt::GdiObjectType.
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_PAL = 5;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;

// Region results and CombineRgn modes.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Font weights, character sets, pitch and family, precision and quality.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_EXTRALIGHT = 200;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_REGULAR = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_EXTRABOLD = 800;
constexpr int FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// Text alignment.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_INTERNAL = 0x1000;

// GetDeviceCaps indexes.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int PDEVICESIZE = 26;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// ---------------------------------------------------------------------------
// Device contexts

HDC CreateCompatibleDC(HDC dc);        // dc 0: compatible with the screen
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
BOOL DeleteDC(HDC dc);                 // memory and information contexts only
int SaveDC(HDC dc);                    // returns the save level, 0 on error
BOOL RestoreDC(HDC dc, int saved);     // saved < 0: relative to the current level
int GetDeviceCaps(HDC dc, int index);
HWND WindowFromDC(HDC dc);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);   // regions: answers the region type
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, LPVOID out);  // out 0: the size needed

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Coordinates: device point = logical point - window origin + viewport origin.
DWORD SetViewportOrg(HDC dc, int x, int y);    // previous origin, x in the low word
DWORD GetViewportOrg(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
DWORD OffsetViewportOrg(HDC dc, int dx, int dy);
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD GetWindowOrg(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
DWORD SetBrushOrg(HDC dc, int x, int y);       // device coordinates
DWORD GetBrushOrg(HDC dc);
BOOL UnrealizeObject(HGDIOBJ obj);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL LPtoDP(HDC dc, POINT* points, int count);

// ---------------------------------------------------------------------------
// Regions and clipping. Clip regions are in device coordinates of the context
// (client coordinates for a window context); clip rectangles are logical.

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL InvertRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);

int SelectClipRgn(HDC dc, HRGN rgn);           // 0 removes the clip region
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* rect);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---------------------------------------------------------------------------
// Pens, brushes and drawing

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);     // the bitmap's top-left 8 x 8 pixels
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

DWORD MoveTo(HDC dc, int x, int y);            // previous position, x in the low word
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
DWORD GetCurrentPosition(HDC dc);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
BOOL LineTo(HDC dc, int x, int y);             // the end point is not drawn
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);   // answers the colour set, or -1
COLORREF GetPixel(HDC dc, int x, int y);                   // -1 (CLR_INVALID) outside the clip
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A brush handle of 1 to 31 is a system colour index + 1 (COLOR_WINDOW + 1 and so
// on) and paints with the window layer's system colour brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rect);
void DrawFocusRect(HDC dc, const RECT* rect);

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);

// ---------------------------------------------------------------------------
// Bitmaps

// bits: rows top first, each padded to a 16-bit boundary (1, 24 or 32 bits a pixel;
// 4 and 8 bits index the 16-colour VGA palette).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);

// Device-independent bitmaps: bottom-up (or top-down with a negative height),
// 1, 4, 8, 16, 24 or 32 bits a pixel, rows padded to 32 bits, uncompressed or RLE.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits,
              const BITMAPINFO* info, UINT usage);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// ---------------------------------------------------------------------------
// Icons: a colour image and a monochrome mask; DrawIcon keeps the destination
// where the mask is 1 and then inverts it by the colour image (AND, then XOR).

// andBits: 1 bit a pixel, rows padded to 16 bits; xorBits: planes x bitsPixel as CreateBitmap.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel,
                 const void* andBits, const void* xorBits);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---------------------------------------------------------------------------
// Fonts and text

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx);
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);  // count -1: up to NUL
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);                    // cx low, cy high
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, LPSTR face);    // the face actually used
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

// ---------------------------------------------------------------------------
// Runtime services for the window layer, the resource loader, tools and tests.

namespace rt {

// The screen size answered by GetDeviceCaps(HORZRES/VERTRES); 1024 x 768 at start.
void SetScreenSize(int width, int height);
SIZE ScreenSize();

// OBJ_* type of a GDI handle, 0 when it is none.
int GdiObjectType(HGDIOBJ obj);
// Number of live GDI objects other than stock objects (for leak checks in tests).
int GdiObjectCount();

// The surface a bitmap's pixels live in (0 for an unknown handle), and whether
// the bitmap is monochrome.
Surface* BitmapSurface(HBITMAP bitmap);
bool BitmapIsMonochrome(HBITMAP bitmap);
// Wraps a copy of a surface as a colour bitmap.
HBITMAP CreateBitmapFromSurface(const Surface& surface);
// The surface a context draws into (the selected bitmap's for memory contexts).
Surface* DCSurface(HDC dc);

// BMP files and packed device-independent bitmaps. A 1-bit image whose colour
// table is black and white becomes a monochrome bitmap, every other a colour
// bitmap. Damaged or truncated data gives 0.
HBITMAP LoadBmpFile(const std::string& path);
HBITMAP LoadBmpFromMemory(const void* data, size_t size);      // "BM" file image
HBITMAP LoadPackedDib(const void* data, size_t size);          // header + colours + bits

// Decoding without a handle, for tools: a BMP file image or a packed DIB into a surface.
struct DecodedDib {
  Surface surface;
  int bitCount = 0;
  std::vector<RGBQUAD> palette;
  bool monochrome = false;   // 1 bit with a black-and-white palette
};
bool DecodeDib(const void* data, size_t size, bool fileImage, DecodedDib& out);

// Encoding: 24-bit, or 1, 4 or 8 bits with a colour table. With a palette each
// pixel takes the nearest entry; without one the image's own colours are used and
// encoding fails when there are more than the bit count allows.
bool EncodeBmp(const Surface& surface, int bitCount, const std::vector<RGBQUAD>* palette,
               std::vector<BYTE>& fileImage);
bool WriteBmpFile(const Surface& surface, const std::string& path, int bitCount = 24,
                  const std::vector<RGBQUAD>* palette = nullptr);
bool WriteBitmapBmp(HBITMAP bitmap, const std::string& path, int bitCount = 24,
                    const std::vector<RGBQUAD>* palette = nullptr);

// PNG files (8-bit RGB).
bool WritePng(const Surface& surface, const std::string& path);
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path);

// Icons from two bitmaps (the icon keeps copies); the mask may be 0 for an
// opaque icon. Accessors for the window layer (window icons, cursors).
HICON CreateIconFromImages(HBITMAP color, HBITMAP mask);
const Surface* IconColorSurface(HICON icon);
const Surface* IconMaskSurface(HICON icon);

// Text rendering: grey-scale anti-aliased (true) or one-bit (false).
void SetTextSmoothing(bool on);
bool TextSmoothing();
// The font file a face name and weight resolve to (tests, diagnostics).
std::string ResolveFontFile(const std::string& face, int weight, bool italic);

}  // namespace rt

RT_API_END
