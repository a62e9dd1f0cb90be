// SPDX-License-Identifier: MIT
#include "CodePagePairs.h"

#include "ByteOrderMark.h"
#include "Decoding.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

const CodePagePairs *CodePagePairs::For(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePagePairs>> made;
    const std::lock_guard lock(mutex);
    auto [known, added] = made.try_emplace(codePage);
    if (added && PieceDecoder(TextEncoding::AnsiCodePage, codePage).LongestCharacter() <= 2)
        known->second.reset(new CodePagePairs(codePage));
    return known->second.get();
}

CodePagePairs::CodePagePairs(int codePage)
{
    PieceDecoder decoder(TextEncoding::AnsiCodePage, codePage);
    const bool pairs = decoder.LongestCharacter() == 2;
    m_starts.reserve(pairs ? 256 + 256 * 256 + 1 : 257);
    m_units.reserve(pairs ? 256 * 256 * 2 : 256);
    // Each sequence is followed by a line break, which no character holds here, so that a
    // lead byte alone is ill-formed as it is before any byte it does not pair with. The
    // sequences of a row (the bytes alone, or the pairs of one lead byte) are decoded in one
    // call and told apart by their breaks; should the breaks not come out one for one, each
    // is decoded alone.
    char bytes[256 * 3];
    QChar decoded[256 * 3];
    const auto decodeRow = [&](int lead) {
        const qsizetype length = lead < 0 ? 2 : 3;
        const auto sequence = [&](int last) {
            char *at = bytes + last * length;
            if (lead >= 0)
                *at++ = char(lead);
            *at++ = char(last);
            *at = '\n';
            return QByteArrayView(bytes + last * length, length);
        };
        for (int last = 0; last < 256; ++last)
            sequence(last);
        const qsizetype units = decoder.Decode(QByteArrayView(bytes, 256 * length), decoded);
        const QStringView text(decoded, units);
        if (text.count(u'\n') != QByteArrayView(bytes, 256 * length).count('\n')) {
            for (int last = 0; last < 256; ++last) {
                m_starts.push_back(m_units.size());
                m_units.append(
                    QStringView(decoded, decoder.Decode(sequence(last), decoded)).chopped(1));
            }
            return;
        }
        qsizetype from = 0;
        for (int last = 0; last < 256; ++last) {
            qsizetype end = from - 1;
            for (qsizetype breaks = sequence(last).count('\n'); breaks > 0; --breaks)
                end = text.indexOf(u'\n', end + 1);
            m_starts.push_back(m_units.size());
            m_units.append(text.sliced(from, end - from));
            from = end + 1;
        }
    };
    decodeRow(-1);
    for (int lead = 0; pairs && lead < 256; ++lead)
        decodeRow(lead);
    m_starts.push_back(m_units.size());

    for (int sequence = 0; sequence + 1 < int(m_starts.size()); ++sequence) {
        const QStringView text = Text(sequence);
        if (text.size() == 1 && !text[0].isSurrogate() && text[0] != QChar::ReplacementCharacter)
            m_written.push_back({text[0].unicode(), sequence});
        else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
            m_written.push_back({QChar::surrogateToUcs4(text[0], text[1]), sequence});
    }
    std::stable_sort(m_written.begin(), m_written.end(),
                     [](const Written &a, const Written &b) { return a.character < b.character; });
}

std::vector<QByteArray> CodePagePairs::BytesOf(char32_t character) const
{
    std::vector<QByteArray> ways;
    const auto [from, to] = std::equal_range(
        m_written.begin(), m_written.end(), Written{character, 0},
        [](const Written &a, const Written &b) { return a.character < b.character; });
    for (auto written = from; written != to; ++written) {
        if (written->sequence < 256) {
            ways.emplace_back(1, char(written->sequence));
        } else {
            const int pair = written->sequence - 256;
            const char bytes[2] = {char(pair / 256), char(pair % 256)};
            ways.emplace_back(bytes, 2);
        }
    }
    return ways;
}
