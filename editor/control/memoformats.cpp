// Reading text into the document and writing the selection out as plain,
// UNIX, HTML or RTF text.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "editor/control/syntaxmemo.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stream.h"
#include "platform/ui/color.h"
#include "platform/win/messages.h"

namespace {

constexpr std::int64_t ImportChunk = 8192;

void Write(TStream& stream, const std::string& text) { stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size())); }

void WriteCRLF(TStream& stream) { Write(stream, "\r\n"); }

std::string Printf(const char* format, auto... values)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// 0x00BBGGRR as 0xRRGGBB, without system-colour translation.
unsigned HtmlColor(std::int32_t color)
{
    const auto c = static_cast<std::uint32_t>(color);
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

std::string HtmlEscape(const char* text, std::int32_t count)
{
    std::string out;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 9 || c == 160)
            out += "&nbsp;";
        else if (c < 32)
            continue;
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c >= 128)
            out += "&#" + std::to_string(c) + ";";
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string RtfEscape(const char* text, std::int32_t count)
{
    std::string out;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case 0: break;
        case 9: out += "\\tab "; break;
        case 12: out += "\\page "; break;
        case 13: out += "\\line "; break;
        case '\'': out += "\\'27"; break;
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        default:
            if (c < 32 || c >= 128)
                out += Printf("\\'%.2x", c);
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

std::string RtfColor(TColor rgb)
{
    const auto c = static_cast<std::uint32_t>(rgb);
    return Printf("\\red%d\\green%d\\blue%d;", static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The selected part of each record of range: the record, the offsets of
// its first and last (exclusive) selected character.
template <typename Visit>
void ForEachSelectedPart(const TTextStore& store, const TChRange& range, Visit visit)
{
    if (range.Start >= range.End)
        return;
    std::int32_t lineStart = 0;
    const TLine* line = store.LineFromPos(range.Start, &lineStart);
    for (; line && lineStart < range.End; line = line->Next) {
        const std::int32_t from = std::max(0, range.Start - lineStart);
        const std::int32_t to = std::min<std::int32_t>(line->Len, range.End - lineStart);
        visit(*line, from, to);
        lineStart += line->Len;
    }
}

// The part [from, to) of a styled record as runs of one format byte each.
template <typename Visit>
void ForEachStyleRun(const TLine& line, std::int32_t from, std::int32_t to, Visit visit)
{
    for (std::int32_t at = from; at < to;) {
        std::int32_t end = at + 1;
        while (end < to && line.Format[end] == line.Format[at])
            ++end;
        visit(line.Format[at], at, end);
        at = end;
    }
}

struct TStyleSwitch {
    std::uint8_t Bit;
    const char* On;
    const char* Off;
};

// The switches of the bold, italic and underline bits that differ between
// the style written last and the next one.
void WriteStyleSwitches(TStream& stream, const TStyleSwitch (&switches)[3], std::uint8_t next, std::uint8_t& current)
{
    for (const auto& sw : switches) {
        const bool on = (next & sw.Bit) != 0;
        if (on != ((current & sw.Bit) != 0))
            Write(stream, on ? sw.On : sw.Off);
    }
    current = next & 7;
}

} // namespace

// ---- import ----

void TCustomSyntaxMemo::DoImport(TStream& stream, unsigned /*flags*/)
{
    // All of it is read before the text is touched: a short stream raises
    // and leaves the text as it was.
    const std::int64_t size = std::max<std::int64_t>(0, stream.GetSize() - stream.GetPosition());
    std::string data(static_cast<size_t>(size), '\0');
    if (size > 0)
        stream.ReadBuffer(data.data(), size);
    if (data.empty()) {
        DoReplaceSel(nullptr);
    } else {
        std::int64_t at = 0;
        while (at < size) {
            std::int64_t take = std::min(ImportChunk, size - at);
            // A CR ending a full chunk starts the next one, with its LF.
            if (take == ImportChunk && data[static_cast<size_t>(at + take - 1)] == '\r')
                --take;
            DoReplaceSel(data.data() + at, static_cast<std::int32_t>(take));
            FSelection.Start = FSelection.End;
            at += take;
        }
    }
    FChangeReasons |= crSelection;
    DoChange();
    UpdateScrollBars();
}

// ---- export ----

void TCustomSyntaxMemo::DoExport(TStream& stream, unsigned flags)
{
    if (flags & efRTF)
        DoExportRTF(stream);
    else if (flags & efHTML)
        DoExportHTML(stream);
    else if (flags & efUNIX)
        DoExportUNIX(stream);
    else
        ExportPlain(stream, (flags & efCRLF) != 0);
}

void TCustomSyntaxMemo::ExportPlain(TStream& stream, bool crlf)
{
    TChRange range;
    Normalise(FSelection, range);
    ForEachSelectedPart(*FTextStore, range, [&](const TLine& line, std::int32_t from, std::int32_t to) {
        stream.WriteBuffer(line.Text.get() + from, to - from);
        if (crlf && to == line.Len && line.EndsWithCR())
            StreamWriteChar(stream, '\n');
    });
}

void TCustomSyntaxMemo::DoExportUNIX(TStream& stream)
{
    TChRange range;
    Normalise(FSelection, range);
    ForEachSelectedPart(*FTextStore, range, [&](const TLine& line, std::int32_t from, std::int32_t to) {
        if (to == line.Len && line.EndsWithCR()) {
            stream.WriteBuffer(line.Text.get() + from, to - 1 - from);
            StreamWriteChar(stream, '\n');
            return;
        }
        stream.WriteBuffer(line.Text.get() + from, to - from);
    });
}

void TCustomSyntaxMemo::DoExportHTML(TStream& stream)
{
    FinishParse();
    ParseAllRequired();
    const TFormatEntry& base = FSettings->Formats[0];
    Write(stream, "<HTML><HEAD>");
    WriteCRLF(stream);
    Write(stream, "<META NAME=\"Generator\" CONTENT=\"TCustomSyntaxMemo\">");
    WriteCRLF(stream);
    Write(stream, "<TITLE>" + HtmlEscape(FPrintTitle.data(), static_cast<std::int32_t>(FPrintTitle.size())) + "</TITLE>");
    WriteCRLF(stream);
    Write(stream, "<META NAME=\"Date\" CONTENT=\"" + FormatDateTime("ddddd", Date()) + "\">");
    WriteCRLF(stream);
    Write(stream, "</HEAD>");
    WriteCRLF(stream);
    Write(stream, Printf("<BODY TEXT=\"#%.6x\" BGCOLOR=\"#%.6x\">", HtmlColor(base.Foreground), HtmlColor(base.Background)));
    WriteCRLF(stream);
    Write(stream, "<PRE><FONT FACE=\"" + HtmlEscape(FFont.GetName().data(), static_cast<std::int32_t>(FFont.GetName().size())) +
                      "\">");
    WriteCRLF(stream);

    std::int32_t color = base.Foreground;
    std::uint8_t style = 0;
    TChRange range;
    Normalise(FSelection, range);
    ForEachSelectedPart(*FTextStore, range, [&](const TLine& line, std::int32_t from, std::int32_t to) {
        if (!line.Format) {
            Write(stream, HtmlEscape(line.Text.get() + from, to - from));
            WriteCRLF(stream);
            return;
        }
        ForEachStyleRun(line, from, to, [&](std::uint8_t format, std::int32_t at, std::int32_t end) {
            const TFormatEntry& entry = FSettings->Formats[FSettings->GetMapEntry(format)];
            if (entry.Foreground != color) {
                color = entry.Foreground;
                Write(stream, Printf("</FONT><FONT COLOR=\"#%.6x\">", HtmlColor(color)));
            }
            static constexpr TStyleSwitch tags[] = {{1, "<B>", "</B>"}, {2, "<I>", "</I>"}, {4, "<U>", "</U>"}};
            WriteStyleSwitches(stream, tags, entry.FontStyle, style);
            Write(stream, HtmlEscape(line.Text.get() + at, end - at));
        });
        WriteCRLF(stream);
    });
    Write(stream, "</PRE></FONT></BODY></HTML>");
    WriteCRLF(stream);
}

void TCustomSyntaxMemo::DoExportRTF(TStream& stream)
{
    FinishParse();
    ParseAllRequired();
    Write(stream, "{\\rtf1 \\deff1");
    Write(stream, "{\\fonttbl ");
    Write(stream, Printf("{\\f1 \\fnil\\fcharset%d %s;}", static_cast<int>(FSettings->Charset), FFont.GetName().c_str()));
    Write(stream, "}");
    WriteCRLF(stream);

    // Every slot starts as the default text colour, so that an unused
    // slot never matches another colour first.
    std::array<TColor, 256> table;
    table.fill(ColorToRGB(FSettings->Formats[0].Foreground));
    table[1] = ColorToRGB(FSettings->Formats[0].Background);
    Write(stream, "{\\colortbl");
    Write(stream, RtfColor(table[0]));
    Write(stream, RtfColor(table[1]));
    const auto indexOf = [&table](TColor rgb) {
        const auto it = std::find(table.begin(), table.end(), rgb);
        return it == table.end() ? -1 : static_cast<int>(it - table.begin());
    };
    int next = 2;
    for (int i = 0; i < 256 && next <= 255; ++i) {
        const TFormatEntry& entry = FSettings->Formats[static_cast<size_t>(i)];
        if (!entry.InUse)
            continue;
        for (const TColor color : {entry.Foreground, entry.Background}) {
            const TColor rgb = ColorToRGB(color);
            if (next > 255 || indexOf(rgb) >= 0)
                continue;
            Write(stream, RtfColor(rgb));
            table[static_cast<size_t>(next++)] = rgb;
        }
    }
    Write(stream, "}");
    WriteCRLF(stream);
    Write(stream, Printf("{\\f1\\fs%d\\cf0\\cb1 ", FFont.GetSize() * 2));

    TColor foreground = table[0];
    TColor background = table[1];
    std::uint8_t style = 0;
    TChRange range;
    Normalise(FSelection, range);
    ForEachSelectedPart(*FTextStore, range, [&](const TLine& line, std::int32_t from, std::int32_t to) {
        if (!line.Format) {
            Write(stream, RtfEscape(line.Text.get() + from, to - from));
            WriteCRLF(stream);
            return;
        }
        ForEachStyleRun(line, from, to, [&](std::uint8_t format, std::int32_t at, std::int32_t end) {
            const TFormatEntry& entry = FSettings->Formats[FSettings->GetMapEntry(format)];
            static constexpr TStyleSwitch switches[] = {
                {1, "\\b1 ", "\\b0 "}, {2, "\\i1 ", "\\i0 "}, {4, "\\ul1 ", "\\ul0 "}};
            WriteStyleSwitches(stream, switches, entry.FontStyle, style);
            const TColor fg = ColorToRGB(entry.Foreground);
            if (fg != foreground) {
                foreground = fg;
                const int index = indexOf(fg);
                Write(stream, Printf("\\cf%d ", index < 0 ? 0 : index));
            }
            const TColor bg = ColorToRGB(entry.Background);
            if (bg != background) {
                background = bg;
                const int index = indexOf(bg);
                Write(stream, Printf("\\cb%d ", index < 0 ? 1 : index));
            }
            Write(stream, RtfEscape(line.Text.get() + at, end - at));
        });
        WriteCRLF(stream);
    });
    Write(stream, "}}");
}
