#include "model/save/saverecord.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "model/save/savefiles.h"
#include "platform/rtl/tempfile.h"

namespace SaveRecord {

namespace {

// Journals of earlier saves: pairs of temporary and final paths beside each
// other (1); paths into the save's own folder (2); bare names without the
// size and checksum of each new file nor the folder's token (3); without
// the replaced files kept in the save's folder (4); without the dropped
// files kept, nor what the file the project file links to was (5). All
// are still completed, with new files that load.
const std::string JournalMark("KorvexSaveJournal");
const std::string EarlierMagic("KorvexSaveJournal1\n");
const std::string PathMagic("KorvexSaveJournal2\n");
const std::string BareMagic("KorvexSaveJournal3\n");
const std::string SizedMagic("KorvexSaveJournal4\n");
const std::string KeptMagic("KorvexSaveJournal5\n");
const std::string Magic("KorvexSaveJournal6\n");

std::vector<std::string> Fields(const std::string& text, std::size_t start, bool* whole)
{
    std::vector<std::string> fields;
    *whole = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            *whole = false;
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

TRecord ParseEarlier(const std::string& text)
{
    bool whole = false;
    const std::vector<std::string> fields = Fields(text, EarlierMagic.size(), &whole);
    if (!whole || fields.size() % 2 != 0)
        throw TDamaged{"it ends in the middle of an entry"};
    TRecord record;
    record.Version = 1;
    record.Whole = true;
    record.Committed = true;
    for (std::size_t i = 0; i < fields.size(); i += 2)
        record.Moves.push_back({fields[i], fields[i + 1], {}});
    return record;
}

std::string Field(const std::string& text) { return text + '\0'; }

} // namespace

bool IsKeptName(const std::string& name)
{
    const std::string& prefix = SaveFiles::KeptPrefix;
    return name.size() > prefix.size() && name.size() <= prefix.size() + 9 &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

TRecord Parse(const std::string& text)
{
    if (text.compare(0, EarlierMagic.size(), EarlierMagic) == 0)
        return ParseEarlier(text);
    TRecord record;
    if (text.compare(0, Magic.size(), Magic) == 0)
        record.Version = 6;
    else if (text.compare(0, KeptMagic.size(), KeptMagic) == 0)
        record.Version = 5;
    else if (text.compare(0, SizedMagic.size(), SizedMagic) == 0)
        record.Version = 4;
    else if (text.compare(0, BareMagic.size(), BareMagic) == 0)
        record.Version = 3;
    else if (text.compare(0, PathMagic.size(), PathMagic) == 0)
        record.Version = 2;
    else if (text.compare(0, JournalMark.size(), JournalMark) == 0)
        throw TDamaged{"it is of a kind this version does not know"};
    else
        throw TNotARecord{"it is not a record of a save"};
    bool whole = false;
    const std::vector<std::string> fields = Fields(text, Magic.size(), &whole);
    std::size_t i = 0;
    const auto next = [&]() -> const std::string* { return i < fields.size() ? &fields[i++] : nullptr; };
    const auto print = [&](const std::string* size, const std::string* sum) {
        const SaveFiles::TFileFingerprint read{SaveFiles::ParsedSize(*size), *sum};
        if (!read.Known())
            throw TDamaged{"it holds a size \"" + SaveFiles::ShortenedForDisplay(*size) + "\" no save writes"};
        return read;
    };
    while (const std::string* word = next()) {
        if (*word == "end") {
            if (!whole || i != fields.size())
                throw TDamaged{"it goes on after its end"};
            record.Whole = true;
            return record;
        }
        if (*word == "commit") {
            record.Committed = true;
            continue;
        }
        const std::string* a = next();
        if (!a)
            break;
        if (*word == "stage") {
            record.Stage = *a;
        } else if (*word == "outside") {
            record.LinkTargetTemporary = *a;
        } else if (*word == "token" && record.Version >= 4) {
            record.Token = *a;
        } else if (*word == "file" && record.Version >= 3) {
            record.Files.push_back(*a);
        } else if (*word == "drop") {
            record.Drops.push_back(*a);
        } else if (*word == "move") {
            const std::string* b = next();
            if (!b)
                break;
            TEntry entry{*a, *b, {}};
            if (record.Version >= 4) {
                const std::string* size = next();
                const std::string* sum = next();
                if (!sum)
                    break;
                entry.Print = print(size, sum);
            }
            record.Moves.push_back(entry);
        } else if (*word == "kept" && record.Version >= 5) {
            const std::string* b = next();
            const std::string* size = b ? next() : nullptr;
            const std::string* sum = size ? next() : nullptr;
            if (!sum)
                break;
            record.Kept.push_back({*a, *b, print(size, sum)});
        } else if (*word == "prior" && record.Version >= 6) {
            const std::string* sum = next();
            if (!sum)
                break;
            record.LinkTargetPrior = print(a, sum);
        } else {
            throw TDamaged{"it holds an entry \"" + SaveFiles::ShortenedForDisplay(*word) + "\" no save writes"};
        }
    }
    return record; // cut short: not whole
}

TRecord Salvage(const std::string& text)
{
    TRecord record;
    const std::size_t start = text.find('\n');
    if (start == std::string::npos)
        return record;
    bool whole = false;
    const std::vector<std::string> fields = Fields(text, start + 1, &whole);
    const auto print = [&](std::size_t at) {
        return SaveFiles::TFileFingerprint{SaveFiles::ParsedSize(fields[at]), fields[at + 1]};
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& word = fields[i];
        record.Committed = record.Committed || word == "commit";
        const bool valued = i + 1 < fields.size();
        if (valued && word == "stage" && record.Stage.empty())
            record.Stage = fields[++i];
        else if (valued && word == "token" && record.Token.empty())
            record.Token = fields[++i];
        else if (valued && word == "file")
            record.Files.push_back(fields[++i]);
        if ((word != "move" && word != "kept") || i + 4 >= fields.size())
            continue;
        const SaveFiles::TFileFingerprint found = print(i + 3);
        if (!found.Known())
            continue;
        if (word == "move")
            record.Moves.push_back({fields[i + 1], fields[i + 2], found});
        else
            record.Kept.push_back({fields[i + 1], fields[i + 2], found});
        i += 4;
    }
    return record;
}

bool TStagedNames::Holds(const std::string& name) const
{
    if (name == SaveFiles::CommitName || name == SaveFiles::TokenName ||
        (!Token.empty() && name == SaveFiles::TokenMakingName(Token)) || IsKeptName(name) || Named.count(name))
        return true;
    // A temporary's name begins with its target's (a long one's
    // beginning), which is all of the target the naming depends on: the
    // first named file that begins so decides.
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string::npos)
        return false;
    const std::string base = name.substr(0, at);
    const auto file = Named.lower_bound(base);
    if (file != Named.end() && file->compare(0, base.size(), base) == 0 && TTemporaryFile::IsMadeFor(name, *file))
        return true;
    return IsFormWritersTemporary(name);
}

// The form designer writes a form file as "<its name, cut to 100
// characters>.<decimal digits>.tmp" beside it, then renames it: a save
// killed meanwhile leaves it in the save's folder.
bool TStagedNames::IsFormWritersTemporary(const std::string& name) const
{
    constexpr std::size_t CutAt = 100; // characters, as the designer counts them (UTF-16)
    if (!SaveFiles::EndsWith(name, ".tmp"))
        return false;
    const std::string numbered = name.substr(0, name.size() - 4);
    const std::size_t dot = numbered.rfind('.');
    if (dot == std::string::npos || dot + 1 == numbered.size() ||
        numbered.find_first_not_of("0123456789", dot + 1) != std::string::npos)
        return false;
    const std::string cut = numbered.substr(0, dot);
    std::size_t units = 0;
    for (const char c : cut) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    for (auto file = Named.lower_bound(cut); file != Named.end() && file->compare(0, cut.size(), cut) == 0; ++file)
        if (*file == cut || units == CutAt)
            return true;
    return false;
}

TCleared ClearStageFolder(const SaveFiles::TFolder& project, const SaveFiles::TFolder& stage,
                          const std::string& stageName, const TStagedNames& names)
{
    using namespace SaveFiles;
    TCleared cleared;
    const auto remove = [&](const std::string& name) {
        if (names.Holds(name) && KindAt(stage, name) == TKind::Plain &&
            ::unlinkat(stage.Get(), name.c_str(), 0) == 0)
            cleared.Removed.push_back(stage.Show(name));
    };
    RemoveTokenLast(EntriesOf(stage), remove);
    if (!RemoveEmptyFolder(project.Get(), stageName))
        cleared.Left = EntriesOf(stage);
    return cleared;
}

bool IsProvenStage(const TRecord& record, const SaveFiles::TFolder& stage)
{
    return SaveFiles::HoldsToken(stage, record.Token);
}

std::string RecordText(const std::string& stage, const std::string& token, const std::string& linkTargetTemporary,
                       const std::set<std::string>& files, const TCommitted* commit)
{
    std::string text = Magic + Field("stage") + Field(stage) + Field("token") + Field(token);
    if (!linkTargetTemporary.empty())
        text += Field("outside") + Field(linkTargetTemporary);
    for (const std::string& file : files)
        text += Field("file") + Field(file);
    if (commit) {
        text += Field("commit");
        for (const TEntry& move : commit->Moves)
            text += Field("move") + Field(move.Staged) + Field(move.Target) +
                    Field(std::to_string(move.Print.Size)) + Field(move.Print.Sum);
        for (const TKept& old : commit->Kept)
            text += Field("kept") + Field(old.Target) + Field(old.Name) + Field(std::to_string(old.Print.Size)) +
                    Field(old.Print.Sum);
        for (const std::string& drop : commit->Drops)
            text += Field("drop") + Field(drop);
        if (commit->LinkTargetPrior.Known())
            text += Field("prior") + Field(std::to_string(commit->LinkTargetPrior.Size)) +
                    Field(commit->LinkTargetPrior.Sum);
    }
    return text + Field("end");
}

} // namespace SaveRecord
