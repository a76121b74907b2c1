#pragma once
// The words a page of the manual or a tutorial tells the reader to look
// for: its bold terms, as the reader sees them (entities decoded).
#include <gtest/gtest.h>
#include <QString>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef KORVEX_SOURCE_DIR
#define KORVEX_SOURCE_DIR ""
#endif

// The text of help/<path> in the sources.
inline std::string HelpSource(const std::string& path)
{
    std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/help/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string DecodedHtml(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    return text;
}

// A caption as the reader sees it: no access key marks, single blanks,
// a label without its colon.
inline std::string Shown(QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption = caption.simplified();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.toStdString();
}

// The part of the page from the anchor's name to the next heading (the
// whole page for an empty name).
inline std::string HelpSection(const std::string& page, const std::string& anchor)
{
    if (anchor.empty())
        return page;
    const std::size_t start = page.find("name=\"" + anchor + "\"");
    if (start == std::string::npos)
        return {};
    const std::size_t end = page.find("<h2", start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::vector<std::string> BoldTerms(const std::string& html)
{
    std::vector<std::string> terms;
    const std::regex bold("<b>([^<]*)</b>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), bold); it != std::sregex_iterator(); ++it) {
        std::string term = DecodedHtml((*it)[1].str());
        // A term broken over two lines of the source reads as one.
        term = std::regex_replace(term, std::regex("\\s+"), " ");
        terms.push_back(term);
    }
    return terms;
}

// The captions the program showed on the way, each a bold term of the
// section, in the order the steps were taken.
inline ::testing::AssertionResult QuotesInOrder(const std::string& path, const std::string& anchor,
                                                const std::vector<std::string>& captions)
{
    const std::string section = HelpSection(HelpSource(path), anchor);
    if (section.empty())
        return ::testing::AssertionFailure() << path << " has no section " << anchor;
    const std::vector<std::string> terms = BoldTerms(section);
    std::size_t next = 0;
    for (const std::string& caption : captions) {
        while (next < terms.size() && terms[next] != caption)
            ++next;
        if (next == terms.size())
            return ::testing::AssertionFailure() << path << (anchor.empty() ? "" : "#") << anchor
                                                 << " does not name \"" << caption
                                                 << "\" (in bold, after the captions before it)";
        ++next;
    }
    return ::testing::AssertionSuccess();
}

// What a tutorial says its program writes: its <pre class="output">.
inline std::string StatedOutput(const std::string& path)
{
    std::smatch found;
    const std::string html = HelpSource(path);
    if (!std::regex_search(html, found, std::regex("<pre class=\"output\">([^<]*)</pre>")))
        return "<no output stated>";
    return found[1].str() + "\n";
}
