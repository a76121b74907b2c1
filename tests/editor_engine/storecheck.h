#pragma once
// Checks every invariant of a text store's chain and index against the text
// it should hold.
#include <gtest/gtest.h>

#include <string>

#include "editor/engine/textstore.h"

inline std::string StoreText(const TTextStore& store) { return store.GetText(0, store.GetNumChars()); }

inline void ExpectStoreHolds(const TTextStore& store, const std::string& text)
{
    ASSERT_EQ(store.GetNumChars(), static_cast<std::int32_t>(text.size()));
    std::string walked;
    std::int32_t index = 0;
    std::int32_t maxLen = 1;
    const TLine* prev = nullptr;
    for (const TLine* line = store.GetBuffer(); line; prev = line, line = line->Next, ++index) {
        ASSERT_EQ(line->Prev, prev);
        ASSERT_GT(line->Len, 0);
        ASSERT_LE(line->Len, MaxRecordLen);
        ASSERT_EQ(line->Text[line->Len], '\0');
        for (int i = 0; i + 1 < line->Len; ++i)
            ASSERT_NE(line->Text[i], '\r') << "a CR inside record " << index;
        const bool continues = prev && !prev->EndsWithCR();
        ASSERT_EQ((line->Marks & LineContinuationMark) != 0, continues) << "record " << index;
        ASSERT_EQ(store.LineFromIndex(index), line);
        ASSERT_EQ(store.IndexOfLine(line), index);
        ASSERT_EQ(store.StartOfLine(line), static_cast<std::int32_t>(walked.size()));
        ASSERT_EQ(CharsBeforeLine(line), static_cast<std::int32_t>(walked.size()));
        std::int32_t start = -1;
        std::int32_t number = -1;
        ASSERT_EQ(store.LineFromPos(static_cast<std::int32_t>(walked.size()), &start, &number), line);
        ASSERT_EQ(number, index);
        walked.append(line->Text.get(), line->Len);
        maxLen = std::max<std::int32_t>(maxLen, line->Len);
    }
    ASSERT_EQ(store.GetLastLine(), prev);
    ASSERT_EQ(store.GetNumLines(), index);
    ASSERT_EQ(store.GetMaxLength(), maxLen);
    ASSERT_EQ(walked, text);
    ASSERT_EQ(StoreText(store), text);
}
