/*
 * Copies a window's pixels from its device context into a Picture and moves such pictures to and
 * from image files. CaptureWindow fills the Picture; SavePicture hands it to the BMP writer, which
 * lays out the bytes itself, or to the PNG writer, which goes through WIC; LoadPicture reads a
 * file back. Captured and loaded pixels both end up as 0x00RRGGBB, so the two can be compared
 * directly. A failed capture or load shows as an empty Picture, a failed save as false.
 */
#include "capture.h"

#include <initguid.h>  // the WIC class and format GUIDs, defined here (selectany)
#include <wincodec.h>

#include <algorithm>
#include <cwctype>
#include <fstream>

namespace testhost {

namespace {

// Owns one COM reference and releases it on destruction; copying is deleted because two owners
// would release it twice.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p) p->Release();
    }
    // Gives calls the slot to store a new pointer in. What p already holds is not released, so use
    // this only while p is null.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// COM for the calling thread, for as long as the object lives; balanced
// only when this call did the initialising.
struct ComScope {
    bool initialised = false;
    // S_FALSE (COM already initialised on this thread) counts as success and needs its
    // CoUninitialize too. On a thread with a different concurrency model the call fails, and
    // nothing is undone later.
    ComScope() { initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~ComScope() {
        if (initialised) CoUninitialize();
    }
};

// Only the path's tail is lowered, so ext must be given in lower case: "A.PNG" matches L".png".
bool HasExtension(const std::wstring& path, const wchar_t* ext) {
    const size_t n = wcslen(ext);
    if (path.size() < n) return false;
    std::wstring tail = path.substr(path.size() - n);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](wchar_t c) { return std::towlower(c); });
    return tail == ext;
}

// Rows of 32-bit pixels need no padding, so the pixels go out in one block after 14 + 40 = 54
// header bytes; a 2 x 2 picture makes 54 + 16 = 70 bytes.
bool SaveBmp(const Picture& picture, const std::wstring& path) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = picture.width;
    info.biHeight = -picture.height;  // top-down
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD pixelBytes = static_cast<DWORD>(picture.pixels.size() * sizeof(uint32_t));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + pixelBytes;
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(reinterpret_cast<const char*>(picture.pixels.data()), pixelBytes);
    return static_cast<bool>(out);
}

bool SavePng(const Picture& picture, const std::wstring& path) {
    // Declared before the COM pointers so that it is destroyed after them: the interfaces must be
    // released before CoUninitialize runs.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return false;
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
        return false;
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)))
        return false;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(picture.width, picture.height)))
        return false;
    // 24-bit BGR: the screen's pixels carry no meaningful alpha, and every
    // PNG encoder takes this format as it is.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat writes back the format the encoder will use. With any other one the rows
    // built below would be misread, hence the comparison.
    if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return false;
    // Rounds a row up to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    const UINT stride = (static_cast<UINT>(picture.width) * 3 + 3) & ~3u;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        BYTE* row = rows.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t px = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // Blue is the lowest byte of 0x00RRGGBB, so the growing shifts yield the order B, G,
            // R.
            row[x * 3 + 0] = static_cast<BYTE>(px);
            row[x * 3 + 1] = static_cast<BYTE>(px >> 8);
            row[x * 3 + 2] = static_cast<BYTE>(px >> 16);
        }
    }
    if (FAILED(frame->WritePixels(picture.height, stride, static_cast<UINT>(rows.size()), rows.data()))) return false;
    // The frame must be committed before the encoder, whose commit completes the file.
    return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

// Swaps red and blue: 0x00112233 becomes the COLORREF 0x00332211. The position is not checked, so
// x and y must lie inside the picture.
COLORREF Picture::At(int x, int y) const {
    const uint32_t px = pixels[static_cast<size_t>(y) * width + x];
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

Picture CaptureWindow(HWND window, bool clientOnly) {
    Picture picture;
    if (!IsWindow(window) || !IsWindowVisible(window)) return picture;
    UpdateWindow(window);
    RECT rect;
    if (clientOnly) {
        GetClientRect(window, &rect);
    } else {
        GetWindowRect(window, &rect);
        // Moves the screen rectangle to the origin, so that right and bottom are width and height:
        // left 100 and right 500 become 0 and 400.
        OffsetRect(&rect, -rect.left, -rect.top);
    }
    const int width = rect.right;
    const int height = rect.bottom;
    if (width <= 0 || height <= 0) return picture;

    // Read back from the window's own device context: that is what the window
    // shows, frame included. PrintWindow would ask the window to paint itself
    // again (WM_PRINT), which windows that paint in WM_PAINT do not answer.
    HDC source = clientOnly ? GetDC(window) : GetWindowDC(window);
    if (!source) return picture;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, the row order of Picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY)) {
            // GDI may still hold the copy in its batch; flush it before reading the bitmap's
            // memory directly.
            GdiFlush();
            const auto* src = static_cast<const uint32_t*>(bits);
            picture.width = width;
            picture.height = height;
            picture.pixels.assign(src, src + static_cast<size_t>(width) * height);
            // Clears the unused top byte so that whole values compare equal.
            for (uint32_t& px : picture.pixels) px &= 0x00FFFFFF;
        }
        // A bitmap must not be deleted while selected into a device context, so the previous one
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(window, source);
    return picture;
}

// An empty picture or an unknown extension is refused before any file is created.
bool SavePicture(const Picture& picture, const std::wstring& path) {
    if (picture.empty()) return false;
    if (HasExtension(path, L".bmp")) return SaveBmp(picture, path);
    if (HasExtension(path, L".png")) return SavePng(picture, path);
    return false;
}

Picture LoadPicture(const std::wstring& path) {
    Picture picture;
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return picture;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)))
        return picture;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return picture;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(pixels.data()))))
        return picture;
    // BGRA bytes read as 0xAARRGGBB; without the alpha they have the same form as captured pixels.
    for (uint32_t& px : pixels) px &= 0x00FFFFFF;
    // Filled in only after every step has succeeded, so each early return above hands back an
    // empty picture.
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels = std::move(pixels);
    return picture;
}

bool SaveWindowPicture(HWND window, const std::wstring& path, bool clientOnly) {
    return SavePicture(CaptureWindow(window, clientOnly), path);
}

}  // namespace testhost
