// SPDX-License-Identifier: MIT
// What each offer of an editor (the clipboard, the X11 selection, a drag) gives a paste after
// the editor's text changes under it: the text that was offered, or, for an X11 selection or a
// drag too large to copy on an edit, nothing. The clipboard rows run on any platform; the X11
// selection needs one that has it.
#include "OfferedText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

enum class Offered { Clipboard, Selection, Drag };
enum class Edited { NewText, InPlaceOfTheRange, InPlaceElsewhere };

// A text whose every range says where it lies.
QString Digits(qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(char16_t(u'0' + i % 10));
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Offered)
Q_DECLARE_METATYPE(Edited)

class TextOffersTest : public QObject
{
    Q_OBJECT

private slots:
    void pasteAfterAnEdit_data()
    {
        QTest::addColumn<Offered>("offered");
        QTest::addColumn<Edited>("edited");
        QTest::addColumn<int>("length"); // of the range offered
        QTest::addColumn<bool>("kept"); // whether a paste still gives it
        const int small = 100;
        const int large = int(TextOffers::LargestSelectionCopy) + 1;
        const struct
        {
            const char *name;
            Offered offered;
        } offers[] = {{"clipboard", Offered::Clipboard},
                      {"selection", Offered::Selection},
                      {"drag", Offered::Drag}};
        for (const auto &offer : offers) {
            const bool clipboard = offer.offered == Offered::Clipboard;
            const auto row = [&](const char *edit) -> QTestData & {
                return QTest::addRow("%s/%s", offer.name, edit) << offer.offered;
            };
            row("new-text") << Edited::NewText << small << true;
            row("new-text-most-of-it-offered") << Edited::NewText << large << true;
            row("in-place-exactly-the-range") << Edited::InPlaceOfTheRange << small << true;
            row("in-place-exactly-a-large-range") << Edited::InPlaceOfTheRange << large << true;
            row("in-place-elsewhere") << Edited::InPlaceElsewhere << small << true;
            // Filled on purpose, the clipboard is always kept; the others are let go.
            row("in-place-elsewhere-above-the-copy-limit")
                << Edited::InPlaceElsewhere << large << clipboard;
        }
    }

    void pasteAfterAnEdit()
    {
        QFETCH(Offered, offered);
        QFETCH(Edited, edited);
        QFETCH(int, length);
        QFETCH(bool, kept);
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (offered == Offered::Selection && !clipboard->supportsSelection())
            QSKIP("this platform has no X11 selection");
        const qsizetype start = 10;
        QString text = Digits(start + length + 20);
        const QString range = text.mid(start, length);

        TextOffers offers;
        QPointer<OfferedText> data;
        if (offered == Offered::Clipboard) {
            offers.OfferClipboard(text, start, length);
            data = qobject_cast<OfferedText *>(const_cast<QMimeData *>(clipboard->mimeData()));
        } else if (offered == Offered::Selection) {
            offers.OfferSelection(text, start, length);
            data = qobject_cast<OfferedText *>(
                const_cast<QMimeData *>(clipboard->mimeData(QClipboard::Selection)));
        } else {
            data = offers.OfferDrag(text, start, length);
        }
        QVERIFY(data && data->Shares(text));

        switch (edited) {
        case Edited::NewText: {
            offers.BeforeEdit(text, 0, text.size(), false);
            const QString old = std::exchange(text, QStringLiteral("another text"));
            offers.AfterEdit(old);
            break;
        }
        case Edited::InPlaceOfTheRange:
        case Edited::InPlaceElsewhere: {
            const qsizetype at = edited == Edited::InPlaceOfTheRange ? start : 0;
            const qsizetype removing = edited == Edited::InPlaceOfTheRange ? length : 5;
            offers.BeforeEdit(text, at, removing, true);
            // Written into the text's own buffer: no offer may share it any more.
            QVERIFY(!data || !data->Shares(text));
            const QString removed = text.mid(at, removing);
            text.remove(at, removing);
            offers.AfterEdit(removed);
            break;
        }
        }

        const QMimeData *pasted = offered == Offered::Clipboard ? clipboard->mimeData()
                                  : offered == Offered::Selection
                                      ? clipboard->mimeData(QClipboard::Selection)
                                      : data.data();
        const QString paste = pasted ? pasted->text() : QString();
        if (kept)
            QVERIFY2(paste == range, qPrintable(paste.left(20)));
        else
            QVERIFY(paste.isEmpty());
    }
};

QTEST_MAIN(TextOffersTest)
#include "tst_textoffers.moc"
