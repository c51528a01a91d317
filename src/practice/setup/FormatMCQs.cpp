// MCQ paper formatting: a printed paper offers four options where the bank stores five.

#include "practice/setup/TestSetupWindow.h"

#include "platform/Clock.h"
#include "platform/Errors.h"

namespace {

const QStringList Letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                             QStringLiteral("E")};
const QStringList OptionKeys = {QStringLiteral("A_Option"), QStringLiteral("B_Option"), QStringLiteral("C_Option"),
                                QStringLiteral("D_Option"), QStringLiteral("E_Option")};
// The text of an empty place among the options.
const QString Placeholder = QStringLiteral("?");

// Record keys are compared without regard to case.
QVariant Value(const QVariantMap& record, const QString& key)
{
    const auto found = record.constFind(key);
    if (found != record.constEnd())
        return found.value();
    for (auto entry = record.constBegin(); entry != record.constEnd(); ++entry)
        if (entry.key().compare(key, Qt::CaseInsensitive) == 0)
            return entry.value();
    throw KeyNotFoundError(QStringLiteral("The MCQ record has no \"%1\".").arg(key));
}

} // namespace

QList<QVariantMap> TestSetupWindow::FormatMCQs(QList<QVariantMap>& records)
{
    Clock::Shuffle(records);
    QList<QVariantMap> paper;
    paper.reserve(records.size());
    for (const QVariantMap& record : records) {
        QVariantMap formatted;
        for (const QString& key : {QStringLiteral("MCQ_ID"), QStringLiteral("Question"), QStringLiteral("ImageBase64")})
            formatted.insert(key, Value(record, key));

        QStringList options;
        QList<bool> correct;
        for (const QString& key : OptionKeys) {
            options << Value(record, key).toString();
            correct << false;
        }
        const QString answer = Value(record, QStringLiteral("Answer")).toString();
        for (int index = 0; index < Letters.size(); ++index)
            if (answer.compare(Letters.at(index), Qt::CaseInsensitive) == 0) {
                correct[index] = true;
                break;
            }

        // One wrong option goes: the last empty place, else one drawn at random.
        int dropped = -1;
        for (int index = static_cast<int>(options.size()) - 1; index >= 0; --index)
            if (options.at(index) == Placeholder && !correct.at(index)) {
                dropped = index;
                break;
            }
        while (dropped < 0) {
            const int drawn = static_cast<int>(Clock::RandomBetween(0, 4));
            if (!correct.at(drawn))
                dropped = drawn;
        }
        options.removeAt(dropped);
        correct.removeAt(dropped);

        // The option that draws key k goes to place k; "of the above" in the last place stays last.
        QList<int> keys = {0, 1, 2, 3};
        if (options.last().contains(QLatin1String("of the above"), Qt::CaseInsensitive)) {
            keys.removeLast();
            Clock::Shuffle(keys);
            keys << 3;
        } else {
            Clock::Shuffle(keys);
        }
        QStringList stems(4);
        QList<bool> placedCorrect(4, false);
        for (int index = 0; index < 4; ++index) {
            stems[keys.at(index)] = options.at(index);
            placedCorrect[keys.at(index)] = correct.at(index);
        }
        formatted.insert(QStringLiteral("Stems"), stems);
        const qsizetype place = placedCorrect.indexOf(true);
        formatted.insert(QStringLiteral("Answer"), place >= 0 ? Letters.at(place) : answer);
        paper << formatted;
    }
    return paper;
}
