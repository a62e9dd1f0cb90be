// SPDX-License-Identifier: MIT
#include "ArticleSearch.h"

#include "AnsiCodePage.h"
#include "ByteOrderMark.h"
#include "CodePageCharacters.h"
#include "Decoding.h"
#include "FileReader.h"
#include "LineBreaks.h"

#include <cstring>

namespace {

// The most of the first match's line kept before and after it.
constexpr qsizetype ContextBefore = 40;
constexpr qsizetype ContextAfter = 80;

bool IsBreak(QChar unit)
{
    return unit == u'\r' || unit == u'\n';
}

// Keeps the line of the first match, or the part of it around the match.
void KeepContext(ArticleMatches &found, QStringView text, const TextMatch &match)
{
    if (!match.Found())
        return;
    qsizetype from = match.start;
    while (from > 0 && match.start - from < ContextBefore && !IsBreak(text[from - 1]))
        --from;
    qsizetype to = match.end;
    while (to < text.size() && to - match.end < ContextAfter && !IsBreak(text[to]))
        ++to;
    const bool cutBefore = from > 0 && !IsBreak(text[from - 1]);
    const bool cutAfter = to < text.size() && !IsBreak(text[to]);
    QString context = text.sliced(from, to - from).toString();
    context.replace(u'\t', u' ');
    found.contextMatchStart = match.start - from;
    found.contextMatchLength = match.end - match.start;
    if (cutBefore) {
        context.prepend(u'…');
        ++found.contextMatchStart;
    }
    if (cutAfter)
        context.append(u'…');
    found.context = context;
}

// Counts a text that comes a run at a time. It keeps a window of the text: what the last runs
// left uncounted, as a match starting there may go on into the next run, and a little before
// it, which a match's start and the first match's line need.
class RunningCount
{
public:
    explicit RunningCount(const FoldedPattern &pattern)
        : m_pattern(pattern), m_reach(pattern.LongestMatch() + 1 + ContextAfter)
    {
    }

    void Add(QStringView run)
    {
        m_window.append(run);
        Count(false);
    }

    ArticleMatches Finish()
    {
        Count(true);
        return m_found;
    }

private:
    // Counts the matches that start where everything they need is in the window: the unit
    // after a match's end, which tells whether it ends inside a pair, and the first match's
    // line after it. The last time, all of them.
    void Count(bool last)
    {
        const qsizetype end = last ? m_window.size() : m_window.size() - m_reach;
        if (end <= m_from)
            return;
        if (m_found.count == 0) {
            const TextMatch first = m_pattern.FindForward(m_window, m_from, end);
            if (first.Found())
                KeepContext(m_found, m_window, first);
        }
        qsizetype before = 0;
        const qsizetype next = m_pattern.CountForward(m_window, m_from, end, 0, m_found.count, before);
        const qsizetype keep = std::max<qsizetype>(0, std::min(next, end) - ContextBefore - 1);
        m_window.remove(0, keep);
        m_from = next - keep;
    }

    const FoldedPattern &m_pattern;
    const qsizetype m_reach;
    QString m_window;
    qsizetype m_from = 0; // where counting goes on, in the window
    ArticleMatches m_found;
};


using Read = std::function<qsizetype(char *to, qsizetype most)>;

// The whole text decoded, a run at a time, and counted as it passes.
ArticleMatches CountDecoded(const Read &read, const FoldedPattern &pattern, qsizetype readBytes)
{
    UniformTextBuilder breaks(true, false);
    RunningCount count(pattern);
    DecodeInRuns(SystemAnsiCodePage(), readBytes, read,
                 [&](char16_t *run, qsizetype units, qsizetype) {
                     count.Add(QStringView(run, breaks.Run(run, units)));
                     return units;
                 });
    // A CR that ended the text gets its LF, as in the view.
    count.Add(breaks.Finish(QString()).text);
    return count.Finish();
}

bool IsBreakByte(unsigned char byte)
{
    return byte == '\n' || byte == '\r';
}

// The file's bytes searched for the anchors, and only the lines where they are decoded and
// counted: a match never spans a break when the search text holds none, and a line decodes
// alone as it does in the whole text (a break's bytes are never part of a character here).
ArticleMatches CountLines(QByteArrayView bytes, const ByteOrderMark &mark, const ByteAnchors &anchors,
                          const FoldedPattern &pattern, int codePage, const std::function<bool()> &stopped)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype begin = mark.length;
    ArticleMatches found;
    // The view shows the text up to its first NUL, which no character's bytes hold here: it
    // is looked for once there is something to count, as most articles hold no match.
    ByteAnchors::Found first = anchors.Find(data, begin, bytes.size());
    if (first.at < 0)
        return found;
    const void *nul = std::memchr(data + begin, 0, size_t(bytes.size() - begin));
    const qsizetype end = nul ? static_cast<const unsigned char *>(nul) - data : bytes.size();
    if (first.at + first.length > end)
        return found; // the first match is past the text's end, and so is every other
    std::unique_ptr<PieceDecoder> decoder;
    thread_local QString line;
    // Where the strings are all the ways a match is written, each place they are found where
    // a character begins is a match: they are counted there, and only the first one's line is
    // decoded, for its context. In UTF-8 a character's bytes never begin inside another's; in
    // a code page of one- and two-byte characters, where they begin is told from the bytes.
    const CodePageCharacters *characters =
        mark.encoding == TextEncoding::AnsiCodePage ? CodePageCharacters::For(codePage) : nullptr;
    const bool counted = anchors.WholeMatches() && (mark.encoding == TextEncoding::Utf8 || characters);
    qsizetype known = begin; // where a character begins
    const auto begins = [&](qsizetype at) {
        return !characters || characters->Begins(data, known, at);
    };
    for (ByteAnchors::Found hit = first; hit.at >= 0; hit = anchors.Find(data, hit.at, end)) {
        if (counted && found.count > 0) {
            found.count += anchors.Count(data, hit.at, end, begins);
            break;
        }
        if (stopped && stopped())
            break;
        if (counted && !begins(hit.at)) {
            ++hit.at;
            continue;
        }
        qsizetype lineStart = hit.at;
        while (lineStart > begin && !IsBreakByte(data[lineStart - 1]))
            --lineStart;
        qsizetype lineEnd = hit.at;
        while (lineEnd < end && !IsBreakByte(data[lineEnd]))
            ++lineEnd;
        if (!decoder)
            decoder = std::make_unique<PieceDecoder>(mark.encoding, codePage);
        if (line.size() < lineEnd - lineStart)
            line.resize(lineEnd - lineStart);
        const qsizetype units = decoder->Decode(bytes.sliced(lineStart, lineEnd - lineStart), line.data());
        const QStringView text = QStringView(line).first(units);
        const qsizetype before = found.count;
        qsizetype ignored = 0;
        if (counted) {
            // The first match, the first of the line: its context, and the rest by bytes.
            found.count = 1;
            hit.at += hit.length;
        } else {
            pattern.CountForward(text, 0, text.size(), 0, found.count, ignored);
            hit.at = lineEnd;
        }
        if (before == 0 && found.count > 0)
            KeepContext(found, text, pattern.FindForward(text, 0, text.size()));
    }
    return found;
}

} // namespace

ArticleMatches SearchArticle(const QByteArray &path, const ArticleQuery &query,
                             const std::function<bool()> &stopped, const ArticleReading &reading)
{
    FileReader file(path);
    const auto readFile = [&](char *to, qsizetype most) {
        return stopped && stopped() ? qsizetype(0) : file.Read(to, most);
    };
    if (file.SizeHint() > reading.wholeFileBytes)
        return CountDecoded(readFile, query.Pattern(), reading.readBytes);
    // A small file is read whole, into a buffer each thread keeps for the next.
    thread_local QByteArray bytes;
    qsizetype have = 0;
    bool whole = false;
    for (;;) {
        if (have == bytes.size()) {
            if (have >= reading.wholeFileBytes)
                break; // it grew: the rest is decoded as it is read
            bytes.resize(std::min(std::max<qsizetype>({have * 2, 4096, file.SizeHint() + 1}),
                                  std::max<qsizetype>(reading.wholeFileBytes, 1)));
        }
        const qsizetype got = readFile(bytes.data() + have, bytes.size() - have);
        if (got == 0) {
            whole = true;
            break;
        }
        have += got;
        // All the bytes it had when it was opened: the file as it was then, without a read
        // more to learn that nothing follows.
        if (have == file.SizeHint())
            whole = true;
        if (whole)
            break;
    }
    const QByteArrayView read(bytes.constData(), have);
    if (whole) {
        const ByteOrderMark mark = DetectByteOrderMark(read);
        if (const ByteAnchors *anchors = query.AnchorsFor(mark.encoding, SystemAnsiCodePage()))
            return CountLines(read, mark, *anchors, query.Pattern(), SystemAnsiCodePage(), stopped);
    }
    // What was read first, then the rest of the file.
    qsizetype given = 0;
    return CountDecoded(
        [&](char *to, qsizetype most) {
            if (given < have) {
                const qsizetype piece = std::min(most, have - given);
                std::memcpy(to, read.data() + given, size_t(piece));
                given += piece;
                return piece;
            }
            return readFile(to, most);
        },
        query.Pattern(), reading.readBytes);
}
