// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// The search text a list collects from the keys typed into it. A pause of 500 ms or more
// between two key presses starts a new search.
class TypeToFind
{
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    static constexpr qint64 PauseMs = 500;

    explicit TypeToFind(Clock clock = {});
    void SetClock(Clock clock);

    // Every key pressed in the list passes here first; after a pause the text is emptied.
    void KeyPressed();
    void Append(QStringView typed);
    // Removes the last character (a whole surrogate pair counts as one).
    void RemoveLast();
    const QString &Text() const { return m_text; }

private:
    Clock m_clock;
    QString m_text;
    qint64 m_lastKey = 0;
    bool m_anyKey = false;
};
