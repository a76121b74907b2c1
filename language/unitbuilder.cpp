#include "language/unitbuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "language/flowchartpeer.h"
#include "model/identifiers.h"
#include "model/mosunit.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/win/resource.h"
#include "resources/codetemplates.h"
#include "resources/resources.h"

const char* const PublicMemberMarker = "<PUBLICMEMBER>";
const char* const PrivateMemberMarker = "<PRIVATEMEMBER>";
const char* const PublicMethodMarker = "<PUBLICMETHOD>";
const char* const PrivateMethodMarker = "<PRIVATEMETHOD>";

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimLine(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The file replaced whole through a temporary file beside it, so a failed
// write leaves the old file. No flush to the disk: a generated source is
// made again by the next build, and the flush would cost more than the
// generation. Empty, or the reason of the failure.
std::string ReplaceFile(const std::string& path, const std::string& text)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/.korvex-source-XXXXXX";
    const int handle = ::mkstemp(pattern.data());
    if (handle < 0)
        return std::strerror(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(handle, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const int writeError = done == text.size() ? 0 : (errno ? errno : EIO);
    // Readable like any source file (mkstemp makes it private).
    (void)::fchmod(handle, 0644);
    const bool closed = ::close(handle) == 0;
    if (writeError != 0 || !closed) {
        ::unlink(pattern.c_str());
        return std::strerror(writeError != 0 ? writeError : EIO);
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(pattern.c_str());
        return std::strerror(renameError);
    }
    return {};
}

} // namespace

bool VDTextParser::ReplaceFirst(std::string& text, const std::string& old, const std::string& replacement)
{
    const std::size_t at = text.find(old);
    if (old.empty() || at == std::string::npos)
        return false;
    text.replace(at, old.size(), replacement);
    return true;
}

VDUnitBuilder::VDUnitBuilder(TMosUnit* unit)
    : TMosUnitPeer(unit), MarkerWords(std::make_unique<VDTextParser>()), Lines(std::make_unique<VDLineList>()),
      ClassName(SanitizeIdentifier(unit->GetName()))
{
    InsertionPoint = Lines->end();
    for (const char* word : {PublicMemberMarker, PrivateMemberMarker, PublicMethodMarker, PrivateMethodMarker})
        MarkerWords->AddWord(word);
}

VDUnitBuilder::~VDUnitBuilder() { ClearLines(); }

VDFlowElementPeer* VDUnitBuilder::GetElementAtLine(std::int32_t line)
{
    const auto found = LineMap.find(line);
    return found == LineMap.end() ? nullptr : found->second.lock().get();
}

void VDUnitBuilder::SetSourceFolder(const std::string& folder)
{
    OutputFolder = folder;
    SetOutputFolder(folder);
}

bool VDUnitBuilder::LoadCodeTemplate(int id)
{
    RegisterKorvexResources();
    const std::vector<std::uint8_t>* data =
        FindResourceData(HInstance(), "#" + std::to_string(id), RT_CODE_TEMPLATE);
    if (!data)
        throw Exception("Resource " + std::to_string(id) + " of type " + RT_CODE_TEMPLATE + " not found");
    const std::string text(data->begin(), data->end());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Runs of separators count as one.
        if (end > start) {
            std::string line = text.substr(start, end - start);
            line.pop_back(); // the carriage return
            AddLine(line.empty() ? " " : line, false);
        }
        start = end + 1;
    }
    return true;
}

void VDUnitBuilder::AddLine(const std::string& text, bool breakable)
{
    VDLineToken line;
    line.Text = text;
    line.Element = CurrentElementPeer;
    line.Breakable = breakable && CurrentElementPeer ? 1 : 0;
    Lines->insert(InsertionPoint, std::move(line));
}

void VDUnitBuilder::SeekLine(const std::string& text)
{
    InsertionPoint = Lines->begin();
    while (InsertionPoint != Lines->end() && InsertionPoint->Text != text)
        ++InsertionPoint;
}

void VDUnitBuilder::NextLine()
{
    if (InsertionPoint != Lines->end())
        ++InsertionPoint;
}

void VDUnitBuilder::PreviousLine()
{
    if (InsertionPoint != Lines->begin())
        --InsertionPoint;
}

bool VDUnitBuilder::AtEnd() const { return InsertionPoint == Lines->end(); }

void VDUnitBuilder::AppendToPreviousLine(const std::string& text)
{
    if (InsertionPoint == Lines->begin())
        return;
    std::prev(InsertionPoint)->Text += text;
}

void VDUnitBuilder::ReplaceMarkers()
{
    for (VDLineToken& line : *Lines) {
        VDTextParser::ReplaceFirst(line.Text, "<CLASSNAME>", ClassName);
        VDTextParser::ReplaceFirst(line.Text, "<PARENT>", ExtendsText);
    }
}

bool VDUnitBuilder::WriteJavaSource(std::string* error)
{
    std::string text;
    std::string indent;
    std::int32_t lineNumber = 1;
    ByteCodeToLineNumberMap written;
    for (const VDLineToken& line : *Lines) {
        if (MarkerWords->Contains(line.Text))
            continue;
        if (line.Text.find('}') != std::string::npos && !indent.empty())
            indent.pop_back();
        text += indent;
        text += TrimLine(line.Text);
        text += '\n';
        if (line.Element && line.Breakable)
            written[lineNumber] = line.Element;
        if (line.Text.find('{') != std::string::npos)
            indent += '\t';
        ++lineNumber;
    }
    const std::string path = GetSourcePath();
    if (const std::string reason = ReplaceFile(path, text); !reason.empty()) {
        if (error)
            *error = "The Java file " + path + " could not be written: " + reason;
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(OutputFolder + ClassName + ".class", ignored);
    for (const auto& [number, element] : written)
        MapLine(number, element);
    return true;
}

void VDUnitBuilder::ClearLines()
{
    MarkerWords.reset();
    Lines.reset();
}

void VDUnitBuilder::MapLine(std::int32_t line, VDFlowElementPeer* element)
{
    element->SetLine(line);
    LineMap[line] = element->GetReference();
}
