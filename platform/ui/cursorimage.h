#pragma once
// Cursor pictures read from the program's cursor resources, kept as images
// so that they outlive (and may precede) the GUI application; a QCursor is
// made from one when a widget shows it.
//
// A cursor resource (RT_CURSOR) holds the hot spot (two 16-bit values) and a
// device-independent bitmap whose height counts two planes: the XOR plane,
// then the AND plane. Windows combines them per pixel as AND 1 / XOR 0
// transparent, AND 0 / XOR 0 black, AND 0 / XOR 1 white, AND 1 / XOR 1
// inverted screen. Qt has no inverted pixel here: it is drawn black.
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <vector>

class TCursorImage {
public:
    // A monochrome cursor in Qt's convention: Bitmap 1 is black, Mask 1 is
    // opaque (both Format_MonoLSB, colour index 1 set).
    static TCursorImage Monochrome(QImage bitmap, QImage mask, QPoint hotSpot);
    // A colour cursor with its alpha channel.
    static TCursorImage Color(QImage argb, QPoint hotSpot);
    // Windows' planes, one bit per pixel, most significant bit first, rows
    // of stride bytes, top row first.
    static TCursorImage FromPlanes(int width, int height, const std::uint8_t* andPlane,
                                   const std::uint8_t* xorPlane, int stride, QPoint hotSpot);

    bool IsMonochrome() const { return Argb.isNull(); }
    const QImage& Bitmap() const { return Bits; }
    const QImage& Mask() const { return MaskBits; }
    const QImage& ColorImage() const { return Argb; }
    QPoint HotSpot() const { return Hot; }
    int Width() const { return IsMonochrome() ? Bits.width() : Argb.width(); }
    int Height() const { return IsMonochrome() ? Bits.height() : Argb.height(); }

    // Needs the GUI application (Qt makes pixmaps of the images).
    QCursor ToQCursor() const;

private:
    QImage Bits;
    QImage MaskBits;
    QImage Argb;
    QPoint Hot;
};

// A cursor resource's bytes; none when they are not a cursor this reads.
std::optional<TCursorImage> ReadCursorResource(const std::vector<std::uint8_t>& data);
// An animated cursor (RIFF "ACON"): its first frame, which is what a Qt
// cursor shows; none when the bytes are malformed.
std::optional<TCursorImage> ReadAniCursor(const std::vector<std::uint8_t>& data);
