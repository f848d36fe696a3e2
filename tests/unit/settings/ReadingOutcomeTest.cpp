// What a reading's outcome tells the faces: whether it is the generator's
// state, and the operator's note, for replies that are no values and for
// words of the generator's that no list here holds.

#include "settings/TStateReader.h"

#include <gtest/gtest.h>

namespace {

// Each case fills only the two lists of a fresh outcome and gives the completeness and the report
// lines it expects. Report() is compared with those lines joined by a newline.
TEST(ReadingOutcomeWords, AnUnknownWordLeavesTheReadingCompleteAndIsNamedInTheNote)
{
    struct Case {
        const char* Name;
        QList<UnknownWord> Words;
        QList<UnreadableReply> Unreadable;
        bool Complete;
        QStringList Report;
    };
    const QString oneWord = QStringLiteral(
        "The generator named 1 setting with a word this panel does not know: :PULS0:MOD XYZ. The window shows the "
        "entry it showed before; a settings file saved now keeps the generator's word.");
    const QString notValid = QStringLiteral(
        "1 value could not be read: the generator's reply was not valid: :PULS1:POL? \"?1\". The window keeps the "
        "values shown before for them, and settings cannot be saved to a file until the generator has been read "
        "again.");
    // The count and the plural follow the number of words, as in "1 setting with a word" against
    // "2 settings with words", and the words are joined by a comma and a blank. In the last case
    // the line on unreadable replies comes before the word line. One unreadable reply makes the
    // reading incomplete, while unknown words alone leave it complete.
    const QList<Case> cases = {
        {"nothing to say", {}, {}, true, {}},
        {"one word", {{QStringLiteral(":PULS0:MOD"), QStringLiteral("XYZ")}}, {}, true, {oneWord}},
        {"two words",
         {{QStringLiteral(":PULS0:MOD"), QStringLiteral("XYZ")},
          {QStringLiteral(":PULS2:SYNC"), QStringLiteral("CHX")}},
         {},
         true,
         {QStringLiteral("The generator named 2 settings with words this panel does not know: :PULS0:MOD XYZ, "
                         ":PULS2:SYNC CHX. The window shows the entry it showed before; a settings file saved now "
                         "keeps the generator's word.")}},
        {"a word and a reply that is no value",
         {{QStringLiteral(":PULS0:MOD"), QStringLiteral("XYZ")}},
         {{QStringLiteral(":PULS1:POL?"), QStringLiteral("?1")}},
         false,
         {notValid, oneWord}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ReadingOutcome outcome;
        outcome.UnknownWords = c.Words;
        outcome.Unreadable = c.Unreadable;
        EXPECT_EQ(outcome.Complete(), c.Complete);
        EXPECT_EQ(outcome.Report(), c.Report.join(QLatin1Char('\n')));
        // UnknownWordsNote() is expected to be empty when there are no words. Otherwise it equals
        // the last report line, which in every case here is the unknown-word line.
        EXPECT_EQ(outcome.UnknownWordsNote(), c.Words.isEmpty() ? QString() : c.Report.last());
    }
}

} // namespace
