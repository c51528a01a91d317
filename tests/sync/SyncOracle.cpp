/*
 * Replays change logs on tables held as maps of quoted text, so that a store's expected content
 * can be compared as strings. Stamps are first corrected by OrderByWhatEachHadSeen, then
 * MergeOrder makes one list of both logs, Apply runs it change by change on a State the caller
 * owns, and Rendered turns the result into sorted lines. That order matters, since merging reads
 * the stamps the correction writes. Every cell passes through Stored or a fixed quoted text, which
 * lets keys and values be compared by plain string equality. A change that cannot be read yields
 * false and a problem text.
 */
#include "sync/SyncOracle.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace SyncOracle {

namespace {

bool IsWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// Fifteen significant digits, with ".0" added where the text would otherwise look like a whole
// number: 2 becomes "2.0", while 2.5 and 1e+20 stay as they are. Infinity and NaN get no suffix.
QString RealText(double number)
{
    QString text = QString::number(number, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(number))
        text += QStringLiteral(".0");
    return text;
}

// A text SQLite would read as a number in a column of numeric affinity.
std::optional<QVariant> NumberIn(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    static const QRegularExpression real(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    bool ok = false;
    // Whole numbers are tried first so that they keep all their digits as a qint64. One too large
    // for that fails the conversion and falls through to the real pattern, which accepts plain
    // digits too.
    if (integer.match(text).hasMatch()) {
        const qint64 whole = text.trimmed().toLongLong(&ok);
        if (ok)
            return QVariant::fromValue(whole);
    }
    if (real.match(text).hasMatch()) {
        const double number = text.trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The logs name tables with the schema, the State without it; the three characters dropped are
// "ud.".
QString Bare(const QString& table)
{
    return table.startsWith(QLatin1String("ud."), Qt::CaseInsensitive) ? table.mid(3) : table;
}

// The literals of a VALUES list: whole numbers, 'texts' and NULL.
std::optional<QVariantList> Literals(const QString& list)
{
    // One turn of the loop reads one value and then wants a comma or the end. Anything else makes
    // the whole list unreadable, so a caller never gets half a row.
    QVariantList values;
    qsizetype at = 0;
    const auto skipSpaces = [&] {
        while (at < list.size() && list[at].isSpace())
            ++at;
    };
    while (true) {
        skipSpaces();
        // A value is due here, so an empty list and a trailing comma both end as unreadable.
        if (at >= list.size())
            return std::nullopt;
        if (list[at] == QLatin1Char('\'')) {
            QString text;
            for (++at;; ++at) {
                if (at >= list.size())
                    return std::nullopt;
                if (list[at] == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one within the text: 'it''s' is read as it's.
                    // A single quote closes the text.
                    if (at + 1 < list.size() && list[at + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                text += list[at];
            }
            values << text;
        } else {
            qsizetype end = at;
            // A bare word ends at a comma or a space. In "5 6" the 5 is read, then the 6 is found
            // where a comma should be, and the list is refused.
            while (end < list.size() && list[end] != QLatin1Char(',') && !list[end].isSpace())
                ++end;
            const QString word = list.mid(at, end - at);
            at = end;
            bool ok = false;
            const qint64 number = word.toLongLong(&ok);
            if (ok)
                values << QVariant::fromValue(number);
            else if (word.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                values << QVariant();
            else
                return std::nullopt;
        }
        skipSpaces();
        if (at >= list.size())
            return values;
        if (list[at] != QLatin1Char(','))
            return std::nullopt;
        ++at;
    }
}

QStringList Names(const QString& list)
{
    QStringList names;
    for (const QString& name : list.split(QLatin1Char(',')))
        names << name.trimmed();
    return names;
}

// Adds one row as an INSERT would, with a cell for every column of the table, which Rendered
// relies on. The caller makes sure that columns and values are equally long.
bool AddRow(Table& table, const QStringList& columns, const QVariantList& values, QString& problem)
{
    std::map<QString, Quoted> row;
    // Columns the statement leaves out are NULL, but the key each device numbers itself gets a
    // marker no real key equals, so a change naming a numeric key cannot hit this row by chance.
    for (const QString& column : table.columns)
        row[column] = column == table.ownKey ? Unnumbered : QStringLiteral("NULL");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int index = table.ColumnIndex(columns[i]);
        if (index < 0) {
            problem = QStringLiteral("no column ") + columns[i];
            return false;
        }
        row[table.columns[index]] = Stored(values[i], table.affinities[static_cast<size_t>(index)]);
    }
    // A row whose UUID is already there is skipped and still counts as applied, so an insert that
    // stands in both logs gives one row. NULL is exempt: several rows without a UUID may stand
    // side by side.
    const auto uuid = row.find(QStringLiteral("UUID"));
    if (uuid != row.end() && uuid->second != QLatin1String("NULL"))
        for (const auto& existing : table.rows)
            if (existing.count(QStringLiteral("UUID")) && existing.at(QStringLiteral("UUID")) == uuid->second)
                return true;
    table.rows.push_back(std::move(row));
    return true;
}

// The pointer leads into the caller's map and stays good while the table is in it; null means
// there is no such table.
Table* Find(State& state, const QString& name)
{
    for (auto& [tableName, table] : state)
        if (tableName.compare(Bare(name), Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

// Sets one column in every row whose key matches. No matching row is not a failure, because the
// other device may have deleted the row or not yet added it; only an unknown table, column or key
// column is.
bool ApplyCell(State& state, const Change& change, QString& problem)
{
    Table* table = Find(state, change.table);
    const int column = table ? table->ColumnIndex(change.column) : -1;
    if (column < 0) {
        problem = QStringLiteral("no cell ") + change.table + QLatin1Char('.') + change.column;
        return false;
    }
    // The rowid is not among a table's columns and so has no affinity to look up; its key is
    // compared as quoted.
    QString keyName = QStringLiteral("rowid");
    Quoted key = Quote(change.key);
    if (change.keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0) {
        const int keyColumn = table->ColumnIndex(change.keyColumn);
        if (keyColumn < 0) {
            problem = QStringLiteral("no key column ") + change.keyColumn;
            return false;
        }
        keyName = table->columns[keyColumn];
        // The key takes the form its column stores, or the string comparison would miss: the text
        // '2' for an integer key becomes 2, as the row holds it.
        key = Stored(change.key, table->affinities[static_cast<size_t>(keyColumn)]);
    }
    const Quoted value = Stored(change.value, table->affinities[static_cast<size_t>(column)]);
    for (auto& row : table->rows)
        if (row.count(keyName) && row.at(keyName) == key)
            row[table->columns[column]] = value;
    return true;
}

bool ApplyStatement(State& state, const Change& change, const std::vector<std::map<QString, QVariant>>& templateRows, QString& problem)
{
    // The patterns are anchored at both ends and case-sensitive, so a statement with anything
    // extra matches none of them and is reported instead of being half applied.
    static const QRegularExpression setAll(QStringLiteral("^UPDATE ud\\.(\\w+) SET (\\w+) = (.+) WHERE TRUE$"));
    static const QRegularExpression deleteAll(QStringLiteral("^DELETE FROM ud\\.(\\w+) WHERE TRUE$"));
    static const QRegularExpression deleteOne(QStringLiteral("^DELETE FROM ud\\.(\\w+) WHERE UUID = ('[^']*')$"));
    static const QRegularExpression insert(QStringLiteral("^INSERT INTO ud\\.(\\w+) ?\\(([\\w, ]+)\\) VALUES ?\\((.*)\\)$"));
    static const QRegularExpression copy(QStringLiteral("^INSERT INTO ud\\.UserDataEvent1 \\(([\\w, ]+)\\) SELECT ([\\w, ]+) FROM Event1 WHERE TRUE$"));
    const QString& sql = change.sql;
    QRegularExpressionMatch match;
    const auto table = [&](const QString& name) {
        Table* found = Find(state, name);
        if (!found)
            problem = QStringLiteral("no table ") + name;
        return found;
    };
    if ((match = setAll.match(sql)).hasMatch()) {
        Table* target = table(match.captured(1));
        const auto literal = Literals(match.captured(3));
        const int column = target ? target->ColumnIndex(match.captured(2)) : -1;
        // The pattern takes everything between "=" and "WHERE TRUE" as the value, so it is checked
        // here to be exactly one literal; an expression such as Completed + 1 is refused.
        if (!target || !literal || literal->size() != 1 || column < 0) {
            problem = QStringLiteral("an update of no known shape");
            return false;
        }
        for (auto& row : target->rows)
            row[target->columns[column]] = Stored(literal->at(0), target->affinities[static_cast<size_t>(column)]);
        return true;
    }
    if ((match = deleteAll.match(sql)).hasMatch()) {
        Table* target = table(match.captured(1));
        if (target)
            target->rows.clear();
        return target != nullptr;
    }
    if ((match = deleteOne.match(sql)).hasMatch()) {
        Table* target = table(match.captured(1));
        if (!target)
            return false;
        // The capture includes the quotes, which is the form a text cell is held in, so the two
        // compare directly.
        const Quoted uuid = match.captured(2);
        std::erase_if(target->rows, [&](const auto& row) { return row.count(QStringLiteral("UUID")) && row.at(QStringLiteral("UUID")) == uuid; });
        return true;
    }
    if ((match = copy.match(sql)).hasMatch()) {
        Table* target = table(QStringLiteral("UserDataEvent1"));
        const QStringList columns = Names(match.captured(1));
        // Both lists must agree name by name, since one name serves to read the template row and
        // to fill the new one.
        if (!target || columns != Names(match.captured(2))) {
            problem = QStringLiteral("a template copy of no known shape");
            return false;
        }
        for (const auto& templateRow : templateRows) {
            QVariantList values;
            // A column the template row lacks becomes NULL. The template's own key is copied like
            // any other column, so a later change can find the row by that number to give it its
            // UUID.
            for (const QString& column : columns)
                values << (templateRow.count(column) ? templateRow.at(column) : QVariant());
            if (!AddRow(*target, columns, values, problem))
                return false;
        }
        return true;
    }
    if ((match = insert.match(sql)).hasMatch()) {
        Table* target = table(match.captured(1));
        const QStringList columns = Names(match.captured(2));
        const auto values = Literals(match.captured(3));
        if (!target || !values || values->size() != columns.size()) {
            problem = QStringLiteral("an insert of no known shape");
            return false;
        }
        return AddRow(*target, columns, *values, problem);
    }
    problem = QStringLiteral("a statement of no known shape");
    return false;
}

bool Is(const QString& text, const char* expected) { return text.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0; }

} // namespace

// Null is tested before the type, so that an empty variant of whatever type is written NULL and
// not as a quoted text. Quotes within a text are doubled, as Literals reads them back.
Quoted Quote(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (IsWholeNumber(value))
        return QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::Double)
        return RealText(value.toDouble());
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex().toUpper()) + QLatin1Char('\'');
    return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The order of the tests decides where a type fits several: "CHARINT" is Integer because INT is
// looked for first. What fits none, such as "NUM", is Numeric.
Affinity AffinityOf(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return Affinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

// Gives a value the form it has once written to a column, so that cells filled from different logs
// compare equal. Nulls and byte arrays are left unconverted whatever the affinity, and a Blob
// column converts nothing.
Quoted Stored(const QVariant& value, Affinity affinity)
{
    if (value.isNull() || value.typeId() == QMetaType::QByteArray || affinity == Affinity::Blob)
        return Quote(value);
    const bool number = IsWholeNumber(value) || value.typeId() == QMetaType::Double;
    // A text column turns numbers into text: 5 becomes '5', and the real 2 becomes '2.0'.
    if (affinity == Affinity::Text)
        return number ? Quote(IsWholeNumber(value) ? QString::number(value.toLongLong()) : RealText(value.toDouble())) : Quote(value.toString());
    QVariant numeric = value;
    if (!number) {
        // A text that is no number stays text even in a number column: "5x" is kept as '5x'.
        const auto read = NumberIn(value.toString());
        if (!read)
            return Quote(value.toString());
        numeric = *read;
    }
    if (affinity == Affinity::Real)
        return RealText(numeric.toDouble());
    if (numeric.typeId() == QMetaType::Double) {
        const double real = numeric.toDouble();
        // A real without a fraction is held as a whole number, so 2.0 becomes 2. The bound keeps
        // the cast within the range of qint64, beyond which its result would be undefined; larger
        // values stay real.
        if (std::floor(real) == real && std::fabs(real) < 9.2e18)
            return QString::number(static_cast<qint64>(real));
        return RealText(real);
    }
    return Quote(numeric);
}

int Table::ColumnIndex(const QString& column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Fixed widths from year down to second mean that comparing two stamps as text compares them in
// time. The std::max calls in Restamp and the sort in MergeOrder depend on that.
const QString StampForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The UUID a change makes for a new row (`makes`), or names a row by; empty for neither.
QString UUIDOf(const Change& change, bool& makes)
{
    // The UUID must be the last column and the last value, as nothing else in the statement is
    // matched up by position.
    static const QRegularExpression inserted(QStringLiteral("^INSERT INTO ud\\.\\w+ ?\\(.*\\bUUID\\) VALUES ?\\(.*'([0-9A-Fa-f-]{36})'\\)$"));
    static const QRegularExpression deleted(QStringLiteral("^DELETE FROM ud\\.\\w+ WHERE UUID = '([0-9A-Fa-f-]{36})'$"));
    makes = false;
    if (Is(change.statementType, "update")) {
        makes = change.column.compare(QLatin1String("UUID"), Qt::CaseInsensitive) == 0;
        if (makes)
            return change.value.toString().toUpper();
        return change.keyColumn.compare(QLatin1String("UUID"), Qt::CaseInsensitive) == 0 ? change.key.toString().toUpper() : QString();
    }
    if (const auto match = inserted.match(change.sql); match.hasMatch()) {
        makes = true;
        return match.captured(1).toUpper();
    }
    if (const auto match = deleted.match(change.sql); match.hasMatch())
        return match.captured(1).toUpper();
    return {};
}

// For each UUID the stamp of the first change in the list that made it; emplace leaves an entry
// alone when the UUID comes up again.
std::map<QString, QString> Made(const std::vector<Change>& changes)
{
    std::map<QString, QString> made;
    for (const Change& change : changes) {
        bool makes = false;
        const QString uuid = UUIDOf(change, makes);
        if (makes && !uuid.isEmpty())
            made.emplace(uuid, change.stamp);
    }
    return made;
}

// Walks one device's changes in its own order and moves stamps forward, never back. A change by
// clock alone ends up no earlier than those before it, and later than the making of a row it
// names.
void Restamp(std::vector<Change>& changes, const std::map<QString, QString>& madeByOther)
{
    QString reached;
    for (Change& change : changes) {
        const QDateTime own = QDateTime::fromString(change.stamp, StampForm);
        // A stamp that does not parse is left as it is and does not count towards the latest one
        // reached.
        if (!own.isValid())
            continue;
        if (!change.byClockAlone) {
            // A change-clock writer's stamp stays, but still holds back later changes made by
            // clock alone.
            reached = std::max(reached, change.stamp);
            continue;
        }
        QString stamp = std::max(reached, change.stamp);
        bool makes = false;
        const QString uuid = UUIDOf(change, makes);
        // Making a UUID is not knowing of the other's, so such a change is not pushed. Otherwise a
        // change stamped 10:00:01 that names a row made at 11:00:00 moves to 11:00:01.
        if (const auto made = madeByOther.find(uuid); !makes && made != madeByOther.end()) {
            QDateTime at = QDateTime::fromString(made->second, StampForm);
            // Read as UTC, the digits are the same but the added second cannot run into a
            // daylight-saving jump of the local zone.
            at.setTimeSpec(Qt::UTC);
            if (at.isValid())
                stamp = std::max(stamp, at.addSecs(1).toString(StampForm));
        }
        change.stamp = reached = stamp;
    }
}

} // namespace

// Both maps are taken before either list is restamped, so the result does not depend on which
// device is done first.
void OrderByWhatEachHadSeen(std::vector<Change>& a, std::vector<Change>& b)
{
    const auto madeByA = Made(a);
    const auto madeByB = Made(b);
    Restamp(a, madeByB);
    Restamp(b, madeByA);
}

// Within one device the log order holds as far as its stamps do not go backwards, because the
// stamp is compared first.
std::vector<Change> MergeOrder(const std::vector<Change>& tieWinner, const std::vector<Change>& tieLoser)
{
    // (stamp, 0 for the loser and 1 for the winner, place in its device's order)
    std::vector<std::tuple<QString, int, size_t>> order;
    for (size_t i = 0; i < tieLoser.size(); ++i)
        order.emplace_back(tieLoser[i].stamp, 0, i);
    for (size_t i = 0; i < tieWinner.size(); ++i)
        order.emplace_back(tieWinner[i].stamp, 1, i);
    // Tuples compare from left to right: stamp, side, place. No two are equal, so the outcome is
    // fixed although std::sort is not stable.
    std::sort(order.begin(), order.end());
    std::vector<Change> merged;
    for (const auto& [stamp, side, index] : order)
        merged.push_back(side == 1 ? tieWinner[index] : tieLoser[index]);
    return merged;
}

// An update is read from its table, column and key fields; the other three types are read from
// their SQL text alone, whichever of the three the row claims to be. After a failure the State may
// be partly changed, as a template copy adds its rows one by one.
bool Apply(State& state, const Change& change, const std::vector<std::map<QString, QVariant>>& templateRows, QString& problem)
{
    if (Is(change.statementType, "update"))
        return ApplyCell(state, change, problem);
    if (Is(change.statementType, "insert") || Is(change.statementType, "delete") || Is(change.statementType, "executeSQL"))
        return ApplyStatement(state, change, templateRows, problem);
    problem = QStringLiteral("a row of the type ") + change.statementType;
    return false;
}

// Rows are sorted because two stores may hold the same rows in a different order. The rowid is not
// in the column list, so it does not show either.
std::map<QString, QStringList> Rendered(const State& state)
{
    std::map<QString, QStringList> tables;
    for (const auto& [name, table] : state) {
        QStringList rows;
        for (const auto& row : table.rows) {
            QStringList cells;
            for (const QString& column : table.columns)
                if (column != table.ownKey)
                    cells << row.at(column);
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        tables[name] = rows;
    }
    return tables;
}

} // namespace SyncOracle
