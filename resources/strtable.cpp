#include "resources/strtable.h"

#include <algorithm>
#include <string_view>

#include "platform/win/resource.h"

namespace {

// Shown with "\\n" where the texts hold a backslash and an n: callers show
// them unchanged, so they stay two characters.
const TStringTableEntry SysToolsStrings[] = {
    {0, "FALSE"},
    {1, "TRUE"},
    {2, "No Ini File or Primary Key specified"},
    {3, "Invalid primary key specified"},
    {4, "RegIni Class not supported under Win32s"},
    {5, "Failed to create key\\nError Code: %d"},
    {6, "Failed to open key\\nError Code: %d"},
    {7, "Failed to write value to INI file"},
    {8, "Failed to write value to Registry\\nError Code: %d"},
    {9, "No key name specified"},
    {10, "Unable to query specified key\\nError Code: %d"},
    {11, "Unable to enumerate key\\nError Code: %d"},
    {12, "Unable to enumerate value\\nError Code: %d"},
    {13, "Unable to delete section from INI file"},
    {14, "Can not delete key which has subkeys (%d)"},
    {15, "Unable to delete key\\nError Code: %d"},
    {16, "Unable to delete value from INI file"},
    {17, "Unable to delete value from key\\nError Code: %d"},
    {18, "Output file exists"},
    {19, "File name can not have an extension"},
    {20, "Unable to save key\\nError Code: %d"},
    {21, "Unable to flush key\\nError Code: %d"},
    {22, "Can not find input file"},
    {23, "Unable to load key\\nError Code: %d"},
    {24, "Unable to unload key\\nErrorCode: %d"},
    {25, "Function not supported on this platform"},
    {26, "Selection options incompatible\\nwith specified primary key"},
    {27, "Unable to restore key\\nError Code: %d"},
    {28, "Unable to replace key\\nError Code: %d"},
    {29, "Function not supported on INI files"},
    {30, "Remote key already open"},
    {31, "Unable to connect to remote registry key\\nError Code: %d"},
    {32, "Unable to close remote registry key"},
    {33, "No remote key is open"},
    {34, "Buffer size differs from data size\\nBuffer: %d   Data: %d"},
    {35, "Specified Key is empty or does not exist"},
    {36, "Failed to Get Security Information\\nError Code: %d"},
    {37, "Failed to Set Security Information\\nError Code: %d"},
    {38, "Size of byte array exceeds limit"},
    {39, "Value type does not match the requested type"},
    {40, "No Value Name specified"},
    {51, "Compare property must be set"},
    {52, "An incompatible class is passed to a method"},
    {53, "Bad size parameter"},
    {54, "Attempt to add duplicate node to TStTree"},
    {55, "Node not found in container"},
    {56, "Index is out of range"},
    {57, "Container class name %s read from stream is unregistered"},
    {58, "Node class name %s read from stream is unregistered"},
    {59, "Container's StoreData property is unassigned"},
    {60, "Container's LoadData property is unassigned"},
    {61, "Class name on stream differs from object's class"},
    {62, "Node class name on stream differs from object's node class"},
    {63, "Container is empty"},
    {64, "Row index is out of range"},
    {65, "Column index is out of range"},
    {66, "Element size must not be zero"},
    {67, "Invalid node class"},
    {71, "Sort requires a compare function"},
    {72, "Not enough memory to sort"},
    {73, "Error opening file"},
    {74, "Error reading file"},
    {75, "Error writing file"},
    {76, "Error closing file"},
    {81, "Decimal value out of range"},
    {82, "Decimal division by zero"},
    {83, "Invalid decimal value: %s"},
    {84, "Decimal overflow"},
    {85, "Too many decimal places"},
    {100, "File does not contain version info"},
    {101, "Unable to read version info"},
    {110, "Shell operation failed\\nError Code: %d"},
    {111, "Invalid shell folder"},
    {112, "Unable to browse for folder"},
    {113, "No files specified for operation"},
    {114, "Unable to create shell item"},
    {115, "Unable to add icon to tray"},
    {116, "Unable to modify tray icon"},
    {117, "Unable to remove tray icon"},
    {118, "Tray icon has no owner window"},
    {119, "Drop target already registered"},
    {120, "Unable to register drop target"},
    {121, "Unable to revoke drop target"},
    {122, "Invalid drop data"},
    {123, "Unable to create shortcut"},
    {124, "Unable to resolve shortcut"},
    {125, "Unable to save shortcut"},
    {126, "Shortcut target not specified"},
    {127, "&Close"},
    {128, "&Restore"},
    {130, "&Show"},
    {131, "&Hide"},
    {132, "E&xit"},
    {133, "Format cancelled"},
    {134, "The specified key cannnot be found in version info"},
    {135, "Unable to format drive"},
    {140, "Invalid bar code character"},
    {141, "Bar code text is empty"},
    {142, "Bar code check digit is invalid"},
    {143, "Bar code text is too long"},
    {144, "Bar code type not supported"},
    {145, "Invalid bar width"},
    {146, "Invalid supplemental bar code"},
    {150, "Expression expected"},
    {151, "Closing parenthesis expected"},
    {152, "Unknown identifier: %s"},
    {153, "Unknown function: %s"},
    {154, "Division by zero"},
    {155, "Invalid number"},
    {156, "Unexpected end of expression"},
    {157, "Wrong number of arguments"},
    {158, "Identifier already defined: %s"},
    {159, "Invalid character in expression"},
    {160, "Operator expected"},
    {161, "Result out of range"},
    {180, "Calculation did not converge"},
    {181, "Invalid argument to financial function"},
    {190, "Invalid MIME encoding"},
    {191, "MIME boundary not found"},
    {192, "List index out of range (%d)"},
    {193, "Duplicate string in list"},
    {200, "String index out of bounds"},
};

const TStringTableEntry SrMgrStrings[] = {
    {1, "String not found: %d"},
    {2, "Cannot lock resource"},
    {3, "String resource not found: %s"},
    {4, "Unable to open string resource: %s"},
    {5, "Invalid string resource"},
};

void PutUInt32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> BuildStringTable(std::span<const TStringTableEntry> entries)
{
    std::vector<TStringTableEntry> sorted(entries.begin(), entries.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });

    const std::size_t headerSize = 8 + 12 * sorted.size();
    std::vector<std::uint8_t> out(headerSize);
    out[0] = 'S';
    out[1] = 'T';
    out[2] = 'R';
    out[3] = '0';
    PutUInt32(out, 4, static_cast<std::uint32_t>(sorted.size()));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::string_view text = sorted[i].Text;
        const std::size_t rec = 8 + 12 * i;
        PutUInt32(out, rec, static_cast<std::uint32_t>(sorted[i].Id));
        PutUInt32(out, rec + 4, static_cast<std::uint32_t>(out.size()));
        PutUInt32(out, rec + 8, static_cast<std::uint32_t>(text.size()));
        // Latin-1 bytes are the first 256 code points: one unit each.
        for (const char c : text) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
    }
    return out;
}

void RegisterStringTables()
{
    RegisterResource(HInstance(), RT_RCDATA, "SYSTOOLS_STRINGS_ENGLISH", BuildStringTable(SysToolsStrings));
    RegisterResource(HInstance(), RT_RCDATA, "STSRMGR_STRINGS", BuildStringTable(SrMgrStrings));
}
